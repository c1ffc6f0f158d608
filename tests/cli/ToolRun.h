#pragma once

#include "TestFiles.h"

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarnwick::test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs the built tarnwick-chart with `args`, its output caught in files in `scratch`.
inline ToolRun runTool(const std::vector<std::string>& args, const std::string& scratch)
{
    const std::string outPath = scratch + "/stdout", errPath = scratch + "/stderr";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        ::dup2(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        std::vector<char*> argv { const_cast<char*>(TARNWICK_CHART_TOOL) };
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outPath), readFile(errPath) };
}

} // namespace tarnwick::test
