#include "chart/MergeLogs.h"

#include "ErrorMessage.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "base/Resource.h"
#include "chart/ScriptLibraries.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

TEST(MergeLogs, CurrentLinesThenAddedLinesEndingInCrLf)
{
    test::TempFolder folder;
    test::writeFile(folder / "a.csv", "Date,Volts\r\n21/02/2020 14:05:30,12.64");
    test::writeFile(folder / "b.csv", std::string("Date,Volts\n22/02/2020 10:00:00,12.5\r\r\n\0lost", 43));
    int calls = 0;
    mergeLogs(folder / "a.csv", folder / "b.csv", folder / "New.csv", [&] {
        EXPECT_FALSE(fs::exists(folder / "New.csv"));
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(test::readFile(folder / "New.csv"),
        "Date,Volts\r\n21/02/2020 14:05:30,12.64\r\nDate,Volts\r\n22/02/2020 10:00:00,12.5\r\n\r\nlost\r\n");
}

TEST(MergeLogs, ChainedAddsAccumulateInTheMergedLog)
{
    test::TempFolder folder;
    test::writeFile(folder / "a.csv", "a\r\n");
    test::writeFile(folder / "b.csv", "b\r\n");
    mergeLogs(folder / "a.csv", folder / "a.csv", folder / "New.csv");
    EXPECT_EQ(test::readFile(folder / "New.csv"), "a\r\na\r\n");
    mergeLogs(folder / "New.csv", folder / "b.csv", folder / "New.csv");
    EXPECT_EQ(test::readFile(folder / "New.csv"), "a\r\na\r\nb\r\n");
}

TEST(MergeLogs, UnreadableLogChangesNothing)
{
    test::TempFolder folder;
    test::writeFile(folder / "a.csv", "a\r\n");
    test::writeFile(folder / "New.csv", "old\r\n");
    bool called = false;
    EXPECT_ERROR_MESSAGE(
        mergeLogs(folder / "a.csv", folder / "missing.csv", folder / "New.csv", [&] { called = true; }),
        "Cannot open file \"" + (folder / "missing.csv") + "\". No such file or directory");
    EXPECT_FALSE(called);
    EXPECT_EQ(test::readFile(folder / "New.csv"), "old\r\n");
    EXPECT_ERROR_MESSAGE(mergeLogs(folder / "a.csv", folder / "a.csv", folder / "no/New.csv"),
        "Cannot create file \"" + (folder / "no/New.csv") + "\". No such file or directory");
}

TEST(ScriptLibraries, WrittenByteForByteOnlyWhenMissing)
{
    test::TempFolder folder;
    writeMissingScriptLibraries(folder.path());
    EXPECT_EQ(test::readFile(folder / "highstock.js"), findResource("HIGHSTOCK"));
    EXPECT_EQ(test::readFile(folder / "jquery.min.js"), findResource("JQUERY"));

    test::writeFile(folder / "highstock.js", "truncated");
    fs::remove(folder / "jquery.min.js");
    writeMissingScriptLibraries(folder.path());
    EXPECT_EQ(test::readFile(folder / "highstock.js"), "truncated");
    EXPECT_EQ(test::readFile(folder / "jquery.min.js"), findResource("JQUERY"));
}

TEST(ScriptLibraries, FailureOnHighstockLeavesJqueryUntried)
{
    test::TempFolder folder;
    const std::string missing = folder / "js";
    EXPECT_ERROR_MESSAGE(writeMissingScriptLibraries(missing),
        "Cannot create file \"" + missing + "/highstock.js\". No such file or directory");

    // highstock.js cannot be created (a folder holds its name); jquery.min.js is not written.
    fs::create_directory(folder / "highstock.js");
    EXPECT_ERROR_MESSAGE(writeMissingScriptLibraries(folder.path()),
        "Cannot create file \"" + (folder / "highstock.js") + "\". Is a directory");
    EXPECT_FALSE(fs::exists(folder / "jquery.min.js"));
}

} // namespace
} // namespace tarnwick
