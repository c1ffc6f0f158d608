// Logs with damaged lines: the error names the line in its own log, and charting the rest
// leaves out exactly the damaged lines while every file keeps them.
#include "CommandsTest.h"
#include "base/ErrorWithChoice.h"

#include <string_view>

namespace {

constexpr const char* kGood = "21/02/2020 14:05:30,12.64\r\n21/02/2020 14:05:31,12.63\r\n";

class ChartRestTest : public CommandsTest { };

TEST_F(ChartRestTest, DamagedLogs)
{
    using Logs = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* name;
        Logs logs;
        const char* message; // the first damaged line, as the error box shows it
        std::vector<std::string> leftOut;
        std::size_t points;
        const char* firstTime;
    } cases[] = {
        { "cut-short last line", { { "LOG0003.CSV", std::string(kGood) + "09/03/2026 07:4" } },
            "LOG0003.CSV, line 3: List index out of bounds (1)",
            { "LOG0003.CSV, line 3: List index out of bounds (1)" }, 2, "140530" },
        { "trailing empty line", { { "LOG0003.CSV", std::string(kGood) + "\r\n" } },
            "LOG0003.CSV, line 3: List index out of bounds (0)",
            { "LOG0003.CSV, line 3: List index out of bounds (0)" }, 2, "140530" },
        { "empty line in the middle",
            { { "a.csv", "21/02/2020 14:05:30,12.64\r\n\r\n21/02/2020 14:05:31,1\r\n" } },
            "a.csv, line 2: List index out of bounds (0)", { "a.csv, line 2: List index out of bounds (0)" },
            2, "140530" },
        { "garbage lines",
            { { "a.csv", std::string(kGood) + "4%#@!\r\n21/Feb/2020 14:05:32,12.6\r\n" + kGood } },
            "a.csv, line 3: List index out of bounds (1)",
            { "a.csv, line 3: List index out of bounds (1)",
                "a.csv, line 4: 'Feb' is not a valid integer value" },
            4, "140530" },
        { "unsafe value", { { "a.csv", std::string(kGood) + "21/02/2020 14:05:32,alert(1)\r\n" } },
            "a.csv, line 3: 'alert(1)' is not a number", { "a.csv, line 3: 'alert(1)' is not a number" }, 2,
            "140530" },
        { "NUL-damaged line",
            { { "a.csv", std::string("21/02/2020 14:0\0\0\0\0", 19) + "21/02/2020 14:05:31,12.63\r\n" } },
            "a.csv, line 1: List index out of bounds (1)", { "a.csv, line 1: List index out of bounds (1)" },
            1, "140531" },
        { "first reading damaged after its time",
            { { "a.csv", "21/02/2020 14:05:29\r\n" + std::string(kGood) } },
            "a.csv, line 1: List index out of bounds (1)", { "a.csv, line 1: List index out of bounds (1)" },
            2, "140530" },
        { "damaged line in the second of three logs",
            { { "A.csv", kLogA }, { "B.csv", std::string(kGood) + "\r\n" + kGood }, { "C.csv", kLogB } },
            "B.csv, line 3: List index out of bounds (0)", { "B.csv, line 3: List index out of bounds (0)" },
            7, "140530" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> paths;
        for (const auto& [name, content] : c.logs)
            paths.push_back(log(name, content));

        std::function<void()> chartRest;
        try {
            tarnwick::openAndAddLogs(program_, state_, desktop_, paths);
            ADD_FAILURE() << "no error";
        } catch (const tarnwick::ErrorWithChoice& error) {
            EXPECT_STREQ(error.what(), c.message);
            EXPECT_EQ(error.choice(), "Chart the Rest");
            chartRest = error.accept();
        }
        ASSERT_TRUE(chartRest);
        const std::size_t navigations = desktop_.navigations.size();
        chartRest();

        EXPECT_EQ(desktop_.leftOut, c.leftOut);
        EXPECT_EQ(points(readFile(page())), c.points);
        ASSERT_GT(desktop_.navigations.size(), navigations);
        ASSERT_TRUE(desktop_.fastCharts.back()) << "the rest takes the fast road";
        EXPECT_EQ(desktop_.fastCharts.back()->columns.size(), c.points);
        EXPECT_EQ(state_.FirstReadingTime, c.firstTime);
        // Nothing of the user's data is dropped: the logs are as they were, the merged log
        // holds every line of them.
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(readFile(paths[i]), c.logs[i].second);
        if (paths.size() > 1) {
            EXPECT_EQ(state_.CurrentLogFile, merged());
            EXPECT_EQ(desktop_.statusLine, merged() + " + " + paths.back());
            EXPECT_EQ(readFile(merged()), std::string(kLogA) + kGood + "\r\n" + kGood + kLogB);
        } else {
            EXPECT_EQ(desktop_.statusLine, paths[0]);
        }
        freshWorld();
    }
}

TEST_F(ChartRestTest, OkLeavesTheStateAsAFailedBuildAlwaysDid)
{
    const std::string good = log("good.csv", kLogA);
    const std::string bad = log("bad.csv", std::string(kGood) + "\r\n");
    open(good);
    const std::string pageBefore = readFile(page());
    EXPECT_THROW(open(bad), tarnwick::ErrorWithChoice);
    EXPECT_EQ(readFile(page()), pageBefore);
    EXPECT_EQ(state_.CurrentLogFile, bad);
    EXPECT_EQ(state_.FirstReadingTime, "140530");
    EXPECT_EQ(desktop_.statusLine, good);
    EXPECT_EQ(desktop_.navigations.size(), 1u);
    EXPECT_TRUE(desktop_.leftOut.empty());
}

} // namespace
