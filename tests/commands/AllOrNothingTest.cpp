// A command that is declined (OK on the damaged-line box, Esc) or that fails leaves the merged
// log, the chart page, the status line and the run state as they were before it; one that
// succeeds changes them together, so that no day is ever counted twice.
#include "CommandsTest.h"
#include "FileSizeLimit.h"
#include "base/Error.h"
#include "base/ErrorWithChoice.h"
#include "base/LoadControl.h"
#include "base/ReplacingFile.h"
#include "commands/FilesPutBack.h"
#include "commands/LogCommands.h"
#include "commands/MergedChart.h"
#include "commands/WorkingFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stops the load at its `stopAt`-th report (0: never), as Esc does then.
class EscDesktop : public ScriptedDesktop {
public:
    using ScriptedDesktop::ScriptedDesktop;
    void runLoad(const std::function<void(const tarnwick::LoadControl&)>& work) override
    {
        std::atomic<bool> stop = false;
        std::size_t reports = 0;
        work(tarnwick::LoadControl(
            [&](const std::string&) { stop = stopAt != 0 && ++reports >= stopAt; }, &stop));
    }
    std::size_t stopAt = 0;
};

class AllOrNothingTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        a_ = log("A.csv", kLogA);
        b_ = log("B.csv", kLogB);
        c_ = log("C.csv", "23/02/2020 09:00:00,12.40\r\n23/02/2020 09:00:10,12.41\r\n");
        cutShort_ = log("CutShort.csv", "24/02/2020 10:00:00,12.10\r\n24/02/2020 10:0");
        emptyLine_ = log("EmptyLine.csv", "25/02/2020 06:00:00,12.10\r\n\r\n25/02/2020 06:00:02,12.11\r\n");
        mid_ = log("Mid.csv", readings(2000)); // a merged log that fits the disk, a page that does not
        // Header lines: a long merged log, a short page.
        std::string headers;
        while (headers.size() < 200000)
            headers += "Date Time,Volts\r\n";
        longHeaders_ = log("Long.csv", headers + kLogB);
    }

    void add(const std::string& path) { tarnwick::addChosenLog(program_, state_, esc_, path); }
    void logs(const std::vector<std::string>& paths, bool ontoChart = false)
    {
        tarnwick::openAndAddLogs(program_, state_, esc_, paths, ontoChart);
    }
    // Logs whose damaged line raises the box, which stays open: `box_` is its Chart the Rest.
    void boxFor(const std::vector<std::string>& paths, bool ontoChart = false)
    {
        try {
            logs(paths, ontoChart);
            ADD_FAILURE() << "no box";
        } catch (const tarnwick::ErrorWithChoice& error) {
            box_ = error.accept();
        }
    }

    // What the user is told of `command`.
    static std::string shown(const std::function<void()>& command)
    {
        try {
            command();
        } catch (const tarnwick::ErrorWithChoice& error) {
            return error.what() + std::string(" [") + error.choice() + "]";
        } catch (const tarnwick::Cancelled&) {
            return "stopped";
        } catch (const tarnwick::Error& error) {
            return error.what();
        }
        return "";
    }

    // The merged log, the page, the status line, the run state and what the window was told.
    std::string outcome() const
    {
        std::string text = "current " + state_.CurrentLogFile + ", first " + state_.FirstReadingDate + " "
            + state_.FirstReadingTime + "\n";
        for (const tarnwick::LogPart& part : state_.LogParts)
            text += "part " + part.path + " " + std::to_string(part.lines) + "\n";
        // Whether the next Add grows the chart shown, reading the added logs alone.
        text += std::string("grows ") + (state_.mergedChart ? "yes" : "no") + "\n";
        text += "status " + esc_.statusLine.value_or("-") + "\nshown "
            + std::to_string(esc_.navigations.size()) + "\n";
        for (const std::string& line : esc_.leftOut)
            text += "left out " + line + "\n";
        text += "merged " + (fs::exists(merged()) ? readFile(merged()) : "none") + "\n";
        text += "page " + (fs::exists(page()) ? readFile(page()) : "none") + "\n";
        return text;
    }

    EscDesktop esc_ { trash_ };
    std::function<void()> box_;
    std::string a_, b_, c_, cutShort_, emptyLine_, mid_, longHeaders_;
};

TEST_F(AllOrNothingTest, DeclinedStoppedOrFailedCommandChangesNothing)
{
    const auto many = [&](std::vector<std::string> logs) {
        logs.insert(logs.end(), 40, c_);
        return logs;
    };
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<void()> command;
        rlim_t fileSizeLimit; // 0: none; else a full disk while the command runs
        std::string message;
        std::string note; // what a stopped load says in the status line
    };
    const Case cases[] = {
        { "OK on the box of an Add",
            [&] {
                logs({ a_, b_ });
            },
            [&] { add(cutShort_); }, 0, "CutShort.csv, line 2: List index out of bounds (1) [Chart the Rest]",
            "" },
        { "OK on the box of an Add after an Open", [&] { logs({ a_ }); }, [&] { add(emptyLine_); }, 0,
            "EmptyLine.csv, line 2: List index out of bounds (0) [Chart the Rest]", "" },
        { "OK on the box of logs added together, the first damaged",
            [&] {
                logs({ a_, b_ });
            },
            [&] {
                logs({ emptyLine_, c_ }, true);
            },
            0, "EmptyLine.csv, line 2: List index out of bounds (0) [Chart the Rest]", "" },
        { "OK on the box of an Add onto a chart of the rest, for the added log only",
            [&] {
                boxFor({ a_, cutShort_ });
                box_();
            },
            [&] { add(emptyLine_); }, 0,
            "EmptyLine.csv, line 2: List index out of bounds (0) [Chart the Rest]", "" },
        { "Esc while the rest of many logs is charted",
            [&] {
                boxFor(many({ a_, cutShort_ }));
            },
            [&] {
                esc_.stopAt = 5;
                box_();
            },
            0, "stopped", "Load stopped at log 5 of 41, C.csv: nothing was changed" },
        { "Esc while many logs are added",
            [&] {
                logs({ a_, b_ });
            },
            [&] {
                esc_.stopAt = 20;
                logs(many({}), true);
            },
            0, "stopped", "Load stopped at log 20 of 40, C.csv: nothing was changed" },
        { "full disk while an Add writes the page", [&] { logs({ a_ }); }, [&] { add(mid_); }, 65536,
            "Stream write error", "" },
        // The page of the merged log grows in place: it goes back as it was.
        { "full disk while an Add grows the page of the merged log",
            [&] {
                logs({ a_, b_ });
            },
            [&] { add(mid_); }, 65536, "Stream write error", "" },
        { "full disk while an Add appends to the merged log, its page grown",
            [&] {
                logs({ a_, b_ });
            },
            [&] { add(longHeaders_); }, 100000, "Stream write error", "" },
        { "full disk while logs added together are charted",
            [&] {
                logs({ a_, b_ });
            },
            [&] {
                logs({ c_, mid_, b_ }, true);
            },
            65536, "Stream write error", "" },
        { "full disk while many logs are opened together",
            [&] {
                logs({ a_, b_ });
            },
            [&] {
                logs(many({ c_, mid_ }));
            },
            65536, "Stream write error", "" },
        { "full disk while the rest of many logs is charted",
            [&] {
                boxFor({ a_, cutShort_, mid_, b_ });
            },
            [&] { box_(); }, 65536, "Stream write error", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        state_ = {};
        esc_ = EscDesktop(trash_);
        c.before();
        const std::string before = outcome();
        const auto run = [&] {
            const std::string message = shown(c.command);
            return message + "\n" + (esc_.stoppedNotes.empty() ? "" : esc_.stoppedNotes.back()) + "\n"
                + outcome();
        };
        const std::string after
            = c.fileSizeLimit == 0 ? run() : tarnwick::test::runWithFileSizeLimit(c.fileSizeLimit, run);
        EXPECT_EQ(after, c.message + "\n" + c.note + "\n" + before);
        EXPECT_EQ(outcome(), before);
        EXPECT_EQ(tarnwick::test::temporaryFilesIn(base_.string()), std::vector<std::string> {});
    }
}

TEST_F(AllOrNothingTest, TheRestOfLogsGivenTogetherIsDrawnOnceAndAddsGrowFromIt)
{
    boxFor({ a_, cutShort_, b_, c_ });
    const std::size_t shownBefore = esc_.navigations.size();
    box_();
    EXPECT_EQ(esc_.navigations.size(), shownBefore + 1);
    EXPECT_EQ(esc_.statusLine, merged() + " + " + c_);
    const std::vector<std::string> firstLeftOut { "CutShort.csv, line 2: List index out of bounds (1)" };
    EXPECT_EQ(esc_.leftOut, firstLeftOut);

    // Each Add onto it reads and converts the added log alone: the chart grows from the one
    // shown, the damaged line stays out and no day comes twice.
    add(b_);
    ASSERT_TRUE(esc_.fastCharts.back());
    EXPECT_NE(esc_.fastCharts.back()->grewFrom, 0u);
    EXPECT_EQ(esc_.leftOut, firstLeftOut);
    EXPECT_EQ(points(readFile(page())), 2u + 1u + 1u + 2u + 1u);
    EXPECT_EQ(esc_.statusLine, merged() + " + " + b_);

    // A damaged added log raises the box for its own line; charting its rest grows the chart too.
    boxFor({ emptyLine_ }, true);
    box_();
    ASSERT_TRUE(esc_.fastCharts.back());
    EXPECT_NE(esc_.fastCharts.back()->grewFrom, 0u);
    EXPECT_EQ(esc_.leftOut,
        (std::vector<std::string> {
            firstLeftOut[0], "EmptyLine.csv, line 2: List index out of bounds (0)" }));
    EXPECT_EQ(points(readFile(page())), 7u + 2u);
    EXPECT_EQ(readFile(merged()),
        std::string(kLogA) + "24/02/2020 10:00:00,12.10\r\n24/02/2020 10:0\r\n" + kLogB + readFile(c_) + kLogB
            + readFile(emptyLine_));
    EXPECT_EQ(esc_.statusLine, merged() + " + " + emptyLine_);
}

// A page grown in place and put back after a full disk is the page as written, to its
// stamp: the next Add still grows the chart shown from it.
TEST_F(AllOrNothingTest, APagePutBackAfterAFailedAddIsGrownByTheNextAdd)
{
    logs({ a_, b_ });
    const auto stamp = tarnwick::FileStamp::of(page());
    const auto mergedStamp = tarnwick::FileStamp::of(merged());
    const std::string before = readFile(page());
    for (const std::string& added : { mid_, longHeaders_ }) {
        SCOPED_TRACE(added);
        EXPECT_EQ(tarnwick::test::runWithFileSizeLimit(65536, [&] { return shown([&] { add(added); }); }),
            "Stream write error");
        EXPECT_EQ(tarnwick::FileStamp::of(page()), stamp);
        EXPECT_EQ(tarnwick::FileStamp::of(merged()), mergedStamp);
        EXPECT_EQ(readFile(page()), before);
    }
    add(c_);
    ASSERT_TRUE(esc_.fastCharts.back());
    EXPECT_NE(esc_.fastCharts.back()->grewFrom, 0u);
    EXPECT_EQ(points(readFile(page())), points(before) + 2u);
    EXPECT_EQ(readFile(merged()), std::string(kLogA) + kLogB + readFile(c_));
}

// Runs `action` in a child that the kernel kills once a file it writes passes `limit` bytes,
// in the middle of that write, as a SIGKILL would. Whether it was killed so.
bool killedPastFileSize(rlim_t limit, const std::function<void()>& action)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limited { limit, limit };
        if (::setrlimit(RLIMIT_FSIZE, &limited) == 0)
            action();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

TEST_F(AllOrNothingTest, AMergedLogCutShortByAKilledRunIsNeverKeptAsWhole)
{
    // Header lines make the merged log long and leave the page short, so that the limit falls
    // in the merged log's append.
    std::string headers;
    while (headers.size() < 200000)
        headers += "Date Time,Volts\r\n";
    const struct {
        const char* name;
        bool killed;
    } cases[] = { { "killed while Add appends", true }, { "ended after Add", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        state_ = {};
        esc_ = EscDesktop(trash_);
        const std::string added = log("Long.csv", headers + kLogB);
        logs({ a_, b_ });
        const auto mergedBefore = fs::file_size(merged());
        const rlim_t limit = c.killed ? mergedBefore + 100000 : RLIM_INFINITY;
        EXPECT_EQ(killedPastFileSize(limit, [&] { add(added); }), c.killed);
        // The append was cut short where the kill came, or is whole.
        EXPECT_EQ(fs::file_size(merged()),
            c.killed ? limit : mergedBefore + headers.size() + std::string(kLogB).size());

        // The next run in the folder, from start to close.
        tarnwick::SessionFiles files;
        tarnwick::startWorkingFiles(program_, files);
        tarnwick::closeWorkingFiles(program_, files);
        EXPECT_EQ(fs::exists(merged()), !c.killed);
    }
}

TEST_F(AllOrNothingTest, FilesArePutBackAsTheyWereUnlessKept)
{
    const struct {
        const char* name;
        const char* before; // null: no file
        const char* after; // what the run replaces it with; null: nothing
        bool kept;
        const char* left; // null: no file
    } cases[] = {
        { "replaced, put back", "earlier", "later", false, "earlier" },
        { "replaced, kept", "earlier", "later", true, "later" },
        { "left alone", "earlier", nullptr, false, "earlier" },
        { "left alone, kept", "earlier", nullptr, true, "earlier" },
        { "made, removed", nullptr, "later", false, nullptr },
        { "made, kept", nullptr, "later", true, "later" },
        { "never there", nullptr, nullptr, false, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.before)
            writeFile(merged(), c.before);
        {
            tarnwick::FilesPutBack files({ merged() });
            if (c.after) {
                tarnwick::ReplacingFile file(merged());
                file.write(c.after);
                file.commit();
            }
            if (c.kept)
                files.keep();
        }
        EXPECT_EQ(fs::exists(merged()) ? std::optional(readFile(merged())) : std::nullopt,
            c.left ? std::optional<std::string>(c.left) : std::nullopt);
        EXPECT_EQ(tarnwick::test::temporaryFilesIn(base_.string()), std::vector<std::string> {});
        EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(program_) / "js"), {}), c.left ? 1 : 0);
    }
}

} // namespace
