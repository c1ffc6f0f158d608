#include "commands/MergeLogs.h"

#include "ErrorMessage.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "base/Resource.h"
#include "commands/ScriptLibraries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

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

// Add's merge reads logs as the chart build does: marks and UTF-16 undone, odd files refused.
TEST(MergeLogs, ReadsLogsAsTheChartDoes)
{
    test::TempFolder folder;
    test::writeFile(folder / "a.csv",
        "\xEF\xBB\xBF"
        "21/02/2020 14:05:30,12.64\r\n");
    test::writeFile(folder / "b.csv",
        std::string("\xFE\xFF\0"
                    "2\0"
                    "2\0/\0"
                    "0\0"
                    "2\0\r\0\n",
            16));
    mergeLogs(folder / "a.csv", folder / "b.csv", folder / "New.csv");
    EXPECT_EQ(test::readFile(folder / "New.csv"), "21/02/2020 14:05:30,12.64\r\n22/02\r\n");

    ASSERT_EQ(::mkfifo((folder / "fifo.csv").c_str(), 0600), 0);
    EXPECT_ERROR_MESSAGE(mergeLogs(folder / "a.csv", folder / "fifo.csv", folder / "New.csv"),
        "Cannot open file \"" + (folder / "fifo.csv") + "\". Not a regular file");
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

    // A full disk names the file and the cause.
    fs::remove(folder / "highstock.js");
    EXPECT_EQ(test::runWithFileSizeLimit(4096,
                  [&] { return test::thrownMessage([&] { writeMissingScriptLibraries(folder.path()); }); }),
        "Cannot write file \"" + (folder / "highstock.js") + "\". File too large");
}

} // namespace
} // namespace tarnwick
