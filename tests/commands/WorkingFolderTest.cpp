#include "commands/WorkingFolder.h"

#include "ErrorMessage.h"
#include "ImmutableFolder.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a run puts into js; the libraries only when it wrote them.
void fillAsARun(const std::string& js)
{
    for (const char* name : { "Battery-Volts.htm", "New.csv", "highchart-template.htm", "highstock.js",
             "jquery.min.js", "New.csv.tmp-a1B2c3", "Battery-Volts.htm.tmp-XyZ789" })
        test::writeFile(js + "/" + name, "x");
}

TEST(WorkingFolder, CloseRemovesOnlyWhatTheProgramPutThere)
{
    test::TempFolder folder;
    const std::string js = folder / "js";

    // Everything the program wrote: js goes with it.
    fs::create_directory(js);
    fillAsARun(js);
    removeWorkingFiles(js, { "highstock.js", "jquery.min.js" });
    EXPECT_FALSE(fs::exists(js));

    // The user's own js: their files, their libraries and a folder stay, and so does js.
    fs::create_directory(js);
    fillAsARun(js);
    for (const char* name : { "notes.txt", "New.csv.tmp-toolong1", "other.tmp-abcdef" })
        test::writeFile(js + "/" + name, "mine");
    fs::create_directories(js + "/sub");
    removeWorkingFiles(js, {});
    EXPECT_EQ(namesIn(js),
        (std::vector<std::string> { "New.csv.tmp-toolong1", "highstock.js", "jquery.min.js", "notes.txt",
            "other.tmp-abcdef", "sub" }));
    EXPECT_EQ(test::readFile(js + "/notes.txt"), "mine");

    // A folder with a program file's name is not that file.
    fs::remove_all(js);
    fs::create_directories(js + "/New.csv");
    removeWorkingFiles(js, {});
    EXPECT_EQ(namesIn(js), std::vector<std::string> { "New.csv" });

    // No js at all, or a file of that name: nothing happens.
    fs::remove_all(js);
    removeWorkingFiles(js, {});
    test::writeFile(js, "a file");
    removeWorkingFiles(js, {});
    EXPECT_EQ(test::readFile(js), "a file");
}

TEST(WorkingFolder, LinkNamedJsIsFollowedForTheFilesAndNeverRemovesItsFolder)
{
    test::TempFolder folder;
    const std::string target = folder / "target";
    fs::create_directory(target);
    fs::create_directory_symlink(target, folder / "js");
    fillAsARun(target);
    test::writeFile(target + "/precious.txt", "precious");
    removeWorkingFiles(folder / "js", { "highstock.js", "jquery.min.js" });
    EXPECT_EQ(namesIn(target), std::vector<std::string> { "precious.txt" });
    EXPECT_TRUE(fs::is_symlink(folder / "js"));

    fs::remove(target + "/precious.txt");
    removeWorkingFiles(folder / "js", {});
    EXPECT_FALSE(fs::is_symlink(folder / "js"));
    EXPECT_TRUE(fs::is_directory(target));
}

TEST(WorkingFolder, StartUpCreatesJsAndMakesItWritable)
{
    test::TempFolder folder;
    const std::string js = folder / "js";
    prepareJsFolder(js);
    EXPECT_TRUE(fs::is_directory(js));

    // A read-only js (as a copy off a CD leaves it) is made the owner's again.
    ::chmod(js.c_str(), 0555);
    prepareJsFolder(js);
    struct stat info { };
    ASSERT_EQ(::stat(js.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    // A file standing where js should be: the real reason is told.
    fs::remove(js);
    test::writeFile(js, "a file");
    EXPECT_ERROR_MESSAGE(prepareJsFolder(js), "Cannot create folder \"" + js + "\". File exists");
}

TEST(WorkingFolder, StartUpInAFolderThatCannotBeChangedTellsWhy)
{
    test::TempFolder folder;
    const test::ImmutableFolder locked(folder.path());
    TARNWICK_SKIP_UNLESS_IMMUTABLE(locked);
    EXPECT_ERROR_MESSAGE(prepareJsFolder(folder / "js"),
        "Cannot create folder \"" + (folder / "js") + "\". Operation not permitted");
}

} // namespace
} // namespace tarnwick
