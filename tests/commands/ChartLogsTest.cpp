// Logs charted without the dialog (command line, drops, the tool) and the working files
// of start-up and close.
#include "CommandsTest.h"
#include "base/Error.h"
#include "base/ErrorWithChoice.h"
#include "base/FileIo.h"
#include "chart/ChartError.h"
#include "chart/CreateHighChart.h"
#include "commands/LogCommands.h"
#include "commands/WorkingFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <utility>

namespace {

using ChartLogsTest = CommandsTest;

// Everything a run leaves for the user and in the files.
struct Outcome {
    std::vector<std::string> state; // the run state's fields
    std::optional<std::string> statusLine;
    std::optional<bool> viewMenuEnabled;
    std::optional<std::string> shownPage; // the page as it was when last shown
    std::optional<std::string> shownColumns; // the fast chart last shown, times and volts
    std::string page;
    std::optional<std::string> merged;
    std::string error;

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << "{" << o.state[0] << ", " << o.state[1] << " " << o.state[2] << ", status "
         << o.statusLine.value_or("-") << ", error '" << o.error << "', merged "
         << (o.merged ? std::to_string(o.merged->size()) + " bytes" : "none") << ", page " << o.page.size()
         << " bytes, shown " << (o.shownPage ? "yes" : "no") << "}";
}

std::string columnsText(const tarnwick::FastChart& fast)
{
    std::string text;
    for (std::size_t i = 0; i < fast.columns.size(); ++i)
        text += std::to_string(fast.columns.times()[i]) + "," + std::to_string(fast.columns.volts()[i]) + ";";
    return text;
}

// Records the page each time it is shown: a later failure must not have changed it.
class RecordingDesktop : public ScriptedDesktop {
public:
    using ScriptedDesktop::ScriptedDesktop;
    void navigate(const std::string& pagePath, std::shared_ptr<const tarnwick::FastChart> fast) override
    {
        shownPage = readFile(pagePath);
        shownColumns = fast ? std::optional(columnsText(*fast)) : std::nullopt;
        ScriptedDesktop::navigate(pagePath, std::move(fast));
    }
    std::optional<std::string> shownPage;
    std::optional<std::string> shownColumns;
};

class OnePassTest : public CommandsTest {
protected:
    // The world before a run: the merged log and page of an earlier session.
    void startWorld(tarnwick::RunState& state)
    {
        state = {};
        writeFile(merged(), "Date Time,Volts\r\n01/01/2019 00:00:00,11.00\r\n");
        std::filesystem::remove(page());
    }

    // Each batch of logs in turn, the first opened, the rest dropped onto the chart: as one
    // pass each, or as the chain of Open and Adds. What each batch left.
    std::vector<Outcome> run(const std::vector<std::vector<std::string>>& batches, bool onePass)
    {
        tarnwick::RunState state;
        RecordingDesktop desktop(trash_);
        startWorld(state);
        std::vector<Outcome> outcomes;
        for (std::size_t batch = 0; batch < batches.size(); ++batch) {
            Outcome& outcome = outcomes.emplace_back();
            const bool ontoChart = batch > 0;
            std::vector<std::string> paths;
            for (const std::string& name : batches[batch])
                paths.push_back(name == "New" ? merged()
                        : logs_.count(name)   ? logs_.at(name)
                                              : (card_ / name).string());
            try {
                if (onePass)
                    tarnwick::openAndAddLogs(program_, state, desktop, paths, ontoChart);
                else
                    tarnwick::chainOpenAndAdds(program_, state, desktop, paths, ontoChart);
            } catch (const tarnwick::ErrorWithChoice& error) {
                outcome.error = error.what() + std::string(" [") + error.choice() + "]";
            } catch (const tarnwick::Error& error) {
                outcome.error = error.what();
            }
            outcome.state = { state.CurrentLogFile, state.FirstReadingDate, state.FirstReadingTime };
            for (const tarnwick::LogPart& part : state.LogParts)
                outcome.state.push_back(part.path + " " + std::to_string(part.lines));
            outcome.statusLine = desktop.statusLine;
            outcome.viewMenuEnabled = desktop.viewMenuEnabled;
            outcome.shownPage = desktop.shownPage;
            outcome.shownColumns = desktop.shownColumns;
            outcome.page = tarnwick::fileExists(page()) ? readFile(page()) : "";
            if (tarnwick::fileExists(merged()))
                outcome.merged = readFile(merged());
        }
        return outcomes;
    }

    void SetUp() override
    {
        CommandsTest::SetUp();
        const std::pair<const char*, const char*> logs[] = {
            { "a", kLogA },
            { "b", kLogB },
            { "c", "Date Time,Volts\r\n23/02/2020 09:00:00,12.40\r\n23/02/2020 09:00:10,12.41\r\n" },
            { "header inside",
                "23/02/2020 10:00:00,12.30\r\nDate Time,Volts\r\n23/02/2020 10:00:10,12.31\r\n" },
            { "no final break", "24/02/2020 07:00:00,12.20\n24/02/2020 07:00:01,12.21" },
            { "empty line", "25/02/2020 06:00:00,12.10\r\n\r\n25/02/2020 06:00:02,12.11\r\n" },
            { "bad month", "Date Time,Volts\r\n26/Feb/2020 05:00:00,12.00\r\n" },
            { "headers only", "Date Time,Volts\r\n" },
            { "not plain", "27/02/2020 04:00:00,+12.0\r\n" },
        };
        for (const auto& [name, content] : logs)
            logs_[name] = log(std::string(name) + ".csv", content);
    }

    std::map<std::string, std::string> logs_;
};

TEST_F(OnePassTest, LeavesWhatTheChainOfOpenAndAddsLeaves)
{
    // Batches of logs: the first opened, each further one dropped onto the chart.
    const std::vector<std::vector<std::string>> cases[] = {
        { { "a", "b", "c" } },
        { { "a", "header inside", "b", "header inside" } },
        { { "a", "no final break", "b" } },
        { { "no final break", "a" } },
        { { "a", "b", "empty line", "c" } },
        { { "a", "empty line", "c" } },
        { { "empty line", "a" } },
        { { "a", "b", "bad month" } },
        { { "a", "b", "c", "missing", "a" } },
        { { "a", "missing" } },
        { { "missing", "a" } },
        { { "a", "a", "b" } },
        { { "a", "b", "New", "c" } },
        { { "a", "New", "b" } },
        { { "New", "a", "New" } },
        { { "headers only", "headers only", "a" } },
        { { "a", "not plain", "b" } },
        { { "a" }, { "b" } },
        { { "a" }, { "b", "c", "New", "b" } },
        { { "a" }, { "New", "b" } },
        { { "a" }, { "empty line", "b" } },
        { { "a" }, { "b", "empty line" } },
        { { "a" }, { "missing", "b" } },
        { { "a" }, { "b", "missing" } },
        // Onto a chart of the merged log: only the added logs are converted.
        { { "a", "b" }, { "c" }, { "header inside", "no final break" }, { "a" } },
        { { "a", "b" }, { "c", "missing", "b" } },
        { { "a", "b" }, { "missing" } },
        { { "a", "b" }, { "empty line", "c" } },
        { { "a", "b" }, { "c", "empty line" } },
        { { "a", "b" }, { "c", "bad month" }, { "b" } },
        { { "a", "b" }, { "New" } },
        { { "a", "b" }, { "c", "New" } },
        { { "a", "b" }, { "not plain", "c" }, { "b" } },
        { { "a", "not plain" }, { "c" } },
        { { "a", "b" }, { "headers only" }, { "c" } },
        { { "headers only", "headers only" }, { "c" }, { "b" } },
        { { "a", "b" }, { "a" }, { "b" }, { "c" } },
    };
    // Enough logs that they are read in several stretches: a line that stops the chart, or a
    // log that cannot be read, in a later stretch than the other.
    const auto many = [](std::vector<std::string> before, std::vector<std::string> after) {
        before.insert(before.end(), 40, "a");
        before.insert(before.end(), after.begin(), after.end());
        return std::vector<std::vector<std::string>> { before };
    };
    const std::vector<std::vector<std::string>> manyCases[] = {
        many({ "b" }, { "c" }),
        many({ "b" }, { "empty line", "c" }),
        many({ "b" }, { "missing", "c" }),
        many({ "empty line" }, { "missing", "c" }),
        many({ "b", "empty line" }, { "bad month" }),
        many({ "missing" }, {}),
        many({ "b", "missing" }, { "empty line" }),
    };
    for (const auto& batches : manyCases) {
        SCOPED_TRACE(batches.front().front() + " and 40 more logs, then " + batches.front().back());
        EXPECT_EQ(run(batches, true), run(batches, false));
    }
    for (const auto& batches : cases) {
        std::string trace;
        for (const auto& batch : batches) {
            trace += " |";
            for (const std::string& name : batch)
                trace += " " + name;
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(run(batches, true), run(batches, false));
    }
}

TEST_F(OnePassTest, EveryLogIsReadAndChartedInOnePassThatCanBeStopped)
{
    // Stops the load once it has made `stopAt` reports.
    class StoppingDesktop : public RecordingDesktop {
    public:
        using RecordingDesktop::RecordingDesktop;
        void runLoad(const std::function<void(const tarnwick::LoadControl&)>& work) override
        {
            ++loads;
            std::atomic<bool> stop = false;
            tarnwick::LoadControl control(
                [&](const std::string& text) {
                    reports.push_back(text);
                    stop = stopAt != 0 && reports.size() >= stopAt;
                },
                &stop);
            work(control);
        }
        int loads = 0;
        std::size_t stopAt = 0;
        std::vector<std::string> reports;
    };

    tarnwick::RunState state;
    StoppingDesktop desktop(trash_);
    startWorld(state);
    const std::vector<std::string> logs { logs_.at("a"), logs_.at("b"), logs_.at("c") };
    tarnwick::openAndAddLogs(program_, state, desktop, logs);
    EXPECT_EQ(desktop.loads, 1);
    ASSERT_GE(desktop.reports.size(), 4u);
    EXPECT_EQ(std::vector(desktop.reports.begin(), desktop.reports.begin() + 3),
        (std::vector<std::string> {
            "Reading 1 of 3 logs...", "Reading 2 of 3 logs...", "Reading 3 of 3 logs..." }));
    EXPECT_EQ(desktop.reports.back(), "Converting the readings... 100%");

    // Stopped, nothing is left changed: not the merged log, not the page, not the state.
    const std::string mergedBefore = readFile(merged()), pageBefore = readFile(page());
    const tarnwick::RunState stateBefore = state;
    // Dropped onto the chart too, where only the added logs are read and converted.
    for (const auto& [stopAt, ontoChart] :
        { std::pair { 2u, false }, { 3u, false }, { 2u, true }, { 3u, true } }) {
        SCOPED_TRACE(std::to_string(stopAt) + (ontoChart ? " onto the chart" : ""));
        StoppingDesktop stopping(trash_);
        stopping.stopAt = stopAt;
        EXPECT_THROW(
            tarnwick::openAndAddLogs(program_, state, stopping, { logs_.at("c"), logs_.at("a") }, ontoChart),
            tarnwick::Cancelled);
        EXPECT_EQ(readFile(merged()), mergedBefore);
        EXPECT_EQ(readFile(page()), pageBefore);
        EXPECT_EQ(state.CurrentLogFile, stateBefore.CurrentLogFile);
        EXPECT_EQ(state.FirstReadingDate, stateBefore.FirstReadingDate);
        EXPECT_TRUE(stopping.navigations.empty());
        EXPECT_FALSE(stopping.statusLine.has_value());
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(program_) / "js"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string> { "Battery-Volts.htm", "New.csv", "New.csv.length" }));
    }
}

TEST_F(OnePassTest, AllocationFailedInTheLoadNamesTheLog)
{
    // An allocation fails at the load's `failAt`-th report, in the middle of reading or
    // converting.
    class StarvedDesktop : public RecordingDesktop {
    public:
        using RecordingDesktop::RecordingDesktop;
        void runLoad(const std::function<void(const tarnwick::LoadControl&)>& work) override
        {
            std::size_t reports = 0;
            const std::atomic<bool> never = false;
            work(tarnwick::LoadControl(
                [&](const std::string&) {
                    if (++reports == failAt)
                        throw std::bad_alloc();
                },
                &never));
        }
        std::size_t failAt = 0;
    };

    struct Case {
        const char* what;
        std::vector<std::string> logs;
        bool ontoChart;
        std::string named;
        std::size_t fewestReports; // how many a load must make; the conversion's depend on timing
    };
    const std::vector<Case> cases {
        { "one log opened", { logs_.at("c") }, false, logs_.at("c"), 1 },
        { "many logs opened", { logs_.at("c"), logs_.at("a") }, false, merged(), 2 },
        { "logs added", { logs_.at("c") }, true, merged(), 1 },
    };
    for (const Case& c : cases) {
        // A chart of two logs merged, made afresh: the load that gets through changes it.
        tarnwick::RunState state;
        startWorld(state);
        tarnwick::openAndAddLogs(program_, state, desktop_, { logs_.at("a"), logs_.at("b") });
        const std::string mergedBefore = readFile(merged()), pageBefore = readFile(page());
        // Every report the load makes in turn, until one load ends before failing.
        std::size_t failAt = 1;
        for (; failAt < 100; ++failAt) {
            SCOPED_TRACE(std::string(c.what) + ", report " + std::to_string(failAt));
            tarnwick::RunState tried = state;
            StarvedDesktop starved(trash_);
            starved.failAt = failAt;
            try {
                tarnwick::openAndAddLogs(program_, tried, starved, c.logs, c.ontoChart);
            } catch (const tarnwick::Error& error) {
                EXPECT_EQ(std::string(error.what()), "Not enough memory to chart \"" + c.named + "\"");
                // Nothing half-made is left as the chart or the merged log.
                EXPECT_EQ(readFile(merged()), mergedBefore);
                EXPECT_EQ(readFile(page()), pageBefore);
                EXPECT_TRUE(starved.navigations.empty());
                continue;
            }
            break;
        }
        EXPECT_GT(failAt, c.fewestReports) << c.what;
    }
}

TEST_F(ChartLogsTest, FirstIsOpenedAndTheRestAdded)
{
    const std::string a = log("a.csv", kLogA), b = log("b.csv", kLogB);
    state_ = { "old.csv", "01/01/2019", "000000" };
    tarnwick::openAndAddLogs(program_, state_, desktop_, { a, b, b });

    EXPECT_EQ(state_.CurrentLogFile, merged());
    EXPECT_EQ(state_.FirstReadingDate, "21/02/2020");
    EXPECT_EQ(readFile(merged()), std::string(kLogA) + kLogB + kLogB);
    // Shown once, as the last Add shows it.
    EXPECT_EQ(desktop_.navigations, (std::vector<std::string> { page() }));
    EXPECT_EQ(desktop_.statusLine, merged() + " + " + b);
    EXPECT_TRUE(desktop_.openFilters.empty());
}

TEST_F(ChartLogsTest, OntoTheChartEveryLogIsAddedAndAnErrorStopsTheRest)
{
    const std::string a = log("a.csv", kLogA), b = log("b.csv", kLogB);
    tarnwick::openChosenLog(program_, state_, desktop_, a);
    const std::string missing = (card_ / "missing.csv").string();
    EXPECT_THROW(
        tarnwick::openAndAddLogs(program_, state_, desktop_, { b, missing, b }, true), tarnwick::Error);

    EXPECT_EQ(readFile(merged()), std::string(kLogA) + kLogB);
    EXPECT_EQ(desktop_.navigations.size(), 2u);
    EXPECT_EQ(desktop_.statusLine, a + " + " + b);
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
            tarnwick::openAndAddLogs(program_, state_, desktop_, { a, b });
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
