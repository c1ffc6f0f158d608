#include "commands/WorkingFolder.h"

#include "base/Error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// Every file the program writes into js on every run, whoever wrote it first.
constexpr std::string_view kRunFiles[] = { "Battery-Volts.htm", "New.csv", "highchart-template.htm" };
// ReplacingFile's temporaries: "<name>.tmp-" and six letters.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryLetters = 6;

bool isProgramsTemporary(std::string_view name, const std::vector<std::string>& writtenLibraries)
{
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || name.size() != mark + kTemporaryMark.size() + kTemporaryLetters)
        return false;
    const std::string_view target = name.substr(0, mark);
    return std::find(std::begin(kRunFiles), std::end(kRunFiles), target) != std::end(kRunFiles)
        || std::find(writtenLibraries.begin(), writtenLibraries.end(), target) != writtenLibraries.end();
}

bool isProgramsFile(std::string_view name, const std::vector<std::string>& writtenLibraries)
{
    return std::find(std::begin(kRunFiles), std::end(kRunFiles), name) != std::end(kRunFiles)
        || std::find(writtenLibraries.begin(), writtenLibraries.end(), name) != writtenLibraries.end()
        || isProgramsTemporary(name, writtenLibraries);
}

bool isEmptyFolder(const std::string& folder)
{
    std::error_code ec;
    return std::filesystem::is_empty(folder, ec) && !ec;
}

} // namespace

void prepareJsFolder(const std::string& jsFolder)
{
    struct stat info { };
    if (::mkdir(jsFolder.c_str(), 0777) != 0) {
        const int err = errno;
        if (err != EEXIST || ::stat(jsFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            throw Error("Cannot create folder \"" + jsFolder + "\". " + std::strerror(err));
    }
    if (::stat(jsFolder.c_str(), &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(jsFolder.c_str(), (info.st_mode & 07777) | S_IRWXU);
}

void removeWorkingFiles(const std::string& jsFolder, const std::vector<std::string>& writtenLibraries)
{
    struct stat info { };
    if (::stat(jsFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    if (DIR* folder = ::opendir(jsFolder.c_str())) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(folder))
            names.emplace_back(entry->d_name);
        ::closedir(folder);
        for (const std::string& name : names) {
            struct stat entryInfo { };
            const std::string path = jsFolder + "/" + name;
            // A folder of one of these names is not the program's file.
            if (isProgramsFile(name, writtenLibraries) && ::lstat(path.c_str(), &entryInfo) == 0
                && !S_ISDIR(entryInfo.st_mode))
                ::unlink(path.c_str());
        }
    }
    if (!isEmptyFolder(jsFolder))
        return;
    // A link is removed, never the folder it names.
    if (::lstat(jsFolder.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        ::unlink(jsFolder.c_str());
    else
        ::rmdir(jsFolder.c_str());
}

} // namespace tarnwick
