// tarnwick-chart: builds the chart page from logs without the window, as Open and Add do.
#include "base/Error.h"
#include "base/FolderPath.h"
#include "chart/ProgramPaths.h"
#include "cli/PageOnlyDesktop.h"
#include "commands/LogCommands.h"
#include "commands/RunState.h"
#include "commands/WorkingFiles.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr std::string_view kUsage = R"(Usage: tarnwick-chart [--folder DIR] [--chart-rest] LOG [LOG ...]

Builds the battery voltage chart page from logger CSV logs ("dd/mm/yyyy hh:mm:ss,volts"),
exactly as the Tarnwick program does, and prints the page's path.

DIR plays the program folder (default: the current directory). The tool creates DIR and
DIR/js if they are missing and writes highstock.js and jquery.min.js into DIR/js unless
files of those names are already there. The first LOG is charted as File > Open does. Each further LOG is
added as Edit > Add does: the current log's lines followed by the added log's lines are
written to DIR/js/New.csv, which is then charted. The page is DIR/js/Battery-Volts.htm;
a file DIR/js/highchart-template.htm, if present, is used in place of the built-in
chart template.

On success the page's path is printed and the exit status is 0. On failure the error is
printed to standard error, the exit status is 1, and the page is left as it was.

A line that cannot be charted (cut short, empty, garbage, or a value the page would refuse)
stops the chart and names the log and the line. With --chart-rest such lines are left out
instead, each listed on standard error as "LOG, line N: problem"; the logs themselves and
DIR/js/New.csv keep every line.

Options:
  --folder DIR   the folder that holds js/ (the program folder)
  --chart-rest   leave out the lines that cannot be charted and chart the rest
  --help         show this text
)";

// The program folder's form: absolute, without a trailing "/" except at the root.
std::string programFolderFrom(const std::string& folder)
{
    return tarnwick::withoutTrailingSlashes(std::filesystem::absolute(folder).lexically_normal().string());
}

// The damaged lines left out, when charting the rest.
std::vector<std::string> chartLogs(
    const std::string& programFolder, const std::vector<std::string>& logs, bool chartRest)
{
    // DIR itself too, when it is missing; a failure shows as start-up's "Cannot create folder".
    std::error_code ignored;
    std::filesystem::create_directories(tarnwick::jsFolderPath(programFolder), ignored);
    std::vector<std::string> written;
    tarnwick::startWorkingFiles(programFolder, written);

    std::vector<std::string> fullPaths;
    for (const std::string& log : logs)
        fullPaths.push_back(std::filesystem::absolute(log).string());
    // Nothing here shows the chart, so the readings are not wanted as columns.
    tarnwick::ChartBuild build;
    build.fastChart = false;
    build.chartRest = chartRest;
    tarnwick::RunState state;
    tarnwick::PageOnlyDesktop desktop;
    tarnwick::chartLogs(programFolder, state, desktop, fullPaths, false, build);
    return desktop.leftOut;
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder = ".";
    std::vector<std::string> logs;
    bool chartRest = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            return 0;
        }
        if (arg == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (arg.starts_with("--folder=")) {
            folder = std::string(arg.substr(9));
        } else if (arg == "--chart-rest") {
            chartRest = true;
        } else if (arg == "--") {
            logs.insert(logs.end(), argv + i + 1, argv + argc);
            break;
        } else if (arg.starts_with("-") && arg != "-") {
            std::fprintf(stderr, "tarnwick-chart: unknown option %s\n\n%s", argv[i], kUsage.data());
            return 2;
        } else {
            logs.emplace_back(arg);
        }
    }
    if (logs.empty()) {
        std::fprintf(stderr, "%s", kUsage.data());
        return 2;
    }

    try {
        const std::string programFolder = programFolderFrom(folder);
        for (const std::string& line : chartLogs(programFolder, logs, chartRest))
            std::fprintf(stderr, "left out: %s\n", line.c_str());
        std::printf("%s\n", tarnwick::chartPagePath(programFolder).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", tarnwick::errorBoxText(e.what()).c_str());
        return 1;
    }
}
