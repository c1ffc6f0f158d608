#include "FakeTrash.h"

#include "TestFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

FakeTrash::FakeTrash(std::string folder)
    : folder_(std::move(folder))
{
}

std::optional<std::string> FakeTrash::moveIn(const std::string& path, const std::string& origin)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)))
        return std::nullopt;
    fs::create_directories(filesFolder(), ec);
    fs::create_directories(infoFolder(), ec);
    if (ec)
        return std::nullopt;
    // A second file of a name gets "-0001", then "-0002", as a desktop trash numbers them.
    const std::string name = fs::path(path).filename().string();
    std::string inTrash = filesFolder() + "/" + name;
    for (int n = 1; fs::exists(fs::symlink_status(inTrash, ec)); ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%04d", n);
        inTrash = filesFolder() + "/" + name + suffix;
    }
    fs::rename(path, inTrash, ec);
    if (ec || fs::exists(fs::symlink_status(path, ec)) || !fs::exists(fs::symlink_status(inTrash, ec)))
        return std::nullopt;
    tarnwick::test::writeFile(infoFolder() + "/" + fs::path(inTrash).filename().string() + ".origin",
        origin.empty() ? path : origin);
    return inTrash;
}

void FakeTrash::discard(const std::string& pathInTrash)
{
    std::error_code ec;
    fs::remove(pathInTrash, ec);
    fs::remove(infoFolder() + "/" + fs::path(pathInTrash).filename().string() + ".origin", ec);
}

std::vector<std::string> FakeTrash::names() const
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(filesFolder(), ec))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

std::string FakeTrash::originOf(const std::string& name) const
{
    return tarnwick::test::readFile(infoFolder() + "/" + name + ".origin");
}
