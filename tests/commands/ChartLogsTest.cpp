// Logs charted without the dialog (command line, drops, the tool) and the working files
// of start-up and close.
#include "CommandsTest.h"
#include "base/Error.h"
#include "commands/LogCommands.h"
#include "commands/WorkingFiles.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using ChartLogsTest = CommandsTest;

TEST_F(ChartLogsTest, FirstIsOpenedAndTheRestAdded)
{
    const std::string a = log("a.csv", kLogA), b = log("b.csv", kLogB);
    state_ = { "old.csv", "01/01/2019", "000000" };
    tarnwick::chartLogs(program_, state_, desktop_, { a, b, b });

    EXPECT_EQ(state_.CurrentLogFile, merged());
    EXPECT_EQ(state_.FirstReadingDate, "21/02/2020");
    EXPECT_EQ(readFile(merged()), std::string(kLogA) + kLogB + kLogB);
    EXPECT_EQ(desktop_.navigations, (std::vector<std::string> { page(), page(), page() }));
    EXPECT_EQ(desktop_.statusLine, merged() + " + " + b);
    EXPECT_TRUE(desktop_.openFilters.empty());
}

TEST_F(ChartLogsTest, OntoTheChartEveryLogIsAddedAndAnErrorStopsTheRest)
{
    const std::string a = log("a.csv", kLogA), b = log("b.csv", kLogB);
    tarnwick::openChosenLog(program_, state_, desktop_, a);
    const std::string missing = (card_ / "missing.csv").string();
    EXPECT_THROW(tarnwick::chartLogs(program_, state_, desktop_, { b, missing, b }, true), tarnwick::Error);

    EXPECT_EQ(readFile(merged()), std::string(kLogA) + kLogB);
    EXPECT_EQ(desktop_.navigations.size(), 2u);
    EXPECT_EQ(state_.CurrentLogFile, merged());
}

TEST_F(ChartLogsTest, StartWritesAndHidesAndCloseRemovesOnlyWhatItWrote)
{
    fs::remove_all(fs::path(program_) / "js");
    std::vector<std::pair<std::string, std::string>> hidden;
    tarnwick::SessionFiles written;
    tarnwick::startWorkingFiles(program_, written,
        [&](const std::string& folder, const std::string& name) { hidden.emplace_back(folder, name); });
    EXPECT_EQ(hidden, (std::vector<std::pair<std::string, std::string>> { { program_, "js" } }));
    EXPECT_EQ(written.writtenLibraries, (std::vector<std::string> { "highstock.js", "jquery.min.js" }));

    writeFile(fs::path(program_) / "js" / "mine.txt", "the user's");
    tarnwick::closeWorkingFiles(program_, written);
    EXPECT_FALSE(fs::exists(fs::path(program_) / "js" / "highstock.js"));
    EXPECT_EQ(readFile(fs::path(program_) / "js" / "mine.txt"), "the user's");

    tarnwick::recoverTemplate(program_);
    EXPECT_NE(readFile(fs::path(program_) / "highchart-template.htm").find("%%DATA%%"), std::string::npos);
}

TEST_F(ChartLogsTest, ClosePassesOverAPageOrMergedLogThatWasThereAndNotTarnwicks)
{
    const std::string a = log("a.csv", kLogA), b = log("b.csv", kLogB);
    const fs::path js = fs::path(program_) / "js";
    // A killed run's page (the built-in template's) is taken over; what cannot be told
    // from anyone's file is not.
    const std::string killedRunsPage = [&] {
        tarnwick::openChosenLog(program_, state_, desktop_, a);
        return readFile(page());
    }();
    struct Case {
        const char* name;
        std::string pageBefore, mergedBefore; // empty: none
        bool openAndAdd; // this run writes both
        bool pageStays, mergedStays;
    };
    const Case cases[] = {
        { "someone else's, left alone", "<html>theirs</html>", "their log", false, true, true },
        { "someone else's, written over", "<html>theirs</html>", "their log", true, false, false },
        { "a killed run's page and merged log", killedRunsPage, std::string(kLogA) + kLogB, false, false,
            true },
        { "a page from an override template", "<html>[[1,2]]</html>\r\n", "", false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(js);
        fs::create_directory(js);
        if (!c.pageBefore.empty())
            writeFile(page(), c.pageBefore);
        if (!c.mergedBefore.empty())
            writeFile(merged(), c.mergedBefore);
        tarnwick::SessionFiles files;
        tarnwick::startWorkingFiles(program_, files);
        if (c.openAndAdd)
            tarnwick::chartLogs(program_, state_, desktop_, { a, b });
        tarnwick::closeWorkingFiles(program_, files);
        EXPECT_EQ(fs::exists(page()), c.pageStays);
        EXPECT_EQ(fs::exists(merged()), c.mergedStays);
        if (c.pageStays) {
            EXPECT_EQ(readFile(page()), c.pageBefore);
        }
        if (c.mergedStays) {
            EXPECT_EQ(readFile(merged()), c.mergedBefore);
        }
    }
}

} // namespace
