#include "chart/CreateHighChart.h"

#include "ErrorMessage.h"
#include "FileSizeLimit.h"
#include "PlaceholderValues.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "base/Resource.h"
#include "chart/ChartError.h"
#include "chart/LineList.h"
#include "chart/ProgramPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::vector<double> values(std::span<const double> column)
{
    return { column.begin(), column.end() };
}

std::string replaced(std::string text, const std::string& marker, const std::string& by)
{
    const auto at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    return text.replace(at, marker.size(), by);
}

// The page written for the sample log (the committed fixture, checked by eye) with another
// first date in its title and another series on its data line.
std::string samplePageWith(const std::string& date, const std::string& series)
{
    std::string page = replaced(test::readFile(test::fixture("Battery-Volts.htm")),
        "'Battery voltage - 14/03/2021'", "'Battery voltage - " + date + "'");
    const auto from = page.find("data: [[Date.UTC(2021,02,14,08,00,00),12.89]") + 6;
    EXPECT_NE(from, std::string::npos + 6);
    return page.replace(from, page.find("\r\n", from) - from, series);
}

class CreateHighChartTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(folder_ / "js"); }

    std::string log(const std::string& content)
    {
        const std::string path = folder_ / ("log" + std::to_string(++logs_) + ".csv");
        test::writeFile(path, content);
        return path;
    }
    std::string page() const { return test::readFile(chartPagePath(folder_.path())); }
    // Charts `logPath` after the builds before, recording the first reading as Open and Add do.
    std::shared_ptr<const FastChart> chart(const std::string& logPath)
    {
        try {
            BuiltChart built = CreateHighChart(folder_.path(), logPath, first_);
            first_ = std::move(built.first);
            return std::move(built.fast);
        } catch (const ChartError& error) {
            first_ = error.first();
            throw;
        }
    }
    std::string build(const std::string& content)
    {
        chart(log(content));
        return page();
    }

    test::TempFolder folder_;
    FirstReading first_;
    int logs_ = 0;
};

TEST_F(CreateHighChartTest, BuiltInTemplateFilledLineForLine)
{
    EXPECT_EQ(build("Date Time,Volts\r\n21/02/2020 14:05:30,12.64\r\n1/2/2020 9:05,12.5\r\n"),
        samplePageWith(
            "21/02/2020", "[[Date.UTC(2020,01,21,14,05,30),12.64],[Date.UTC(2020,01,1,9,05),12.5],],"));
    EXPECT_NE(page().find("text: 'Battery voltage - 21/02/2020'"), std::string::npos);
    EXPECT_EQ(first_.time, "140530");
}

TEST_F(CreateHighChartTest, SharedExampleOfTheDateAndSeries)
{
    namespace shared = test::placeholders;
    EXPECT_EQ(build(std::string(shared::kExampleLog)),
        samplePageWith(std::string(shared::kExampleDate), std::string(shared::kExampleData)));
}

TEST_F(CreateHighChartTest, LogWithoutReadingsGivesEmptySeriesAndDate)
{
    EXPECT_EQ(build("Date Time,Volts\r\n"), samplePageWith("", "[],"));
    EXPECT_NE(page().find("text: 'Battery voltage - '\r\n"), std::string::npos);
}

TEST_F(CreateHighChartTest, ThousandsOfReadingsLandOnTheDataLine)
{
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content += "21/02/2020 14:" + std::to_string(10 + i / 600) + ":" + std::to_string(10 + i % 50)
            + ",12.6\r\n";
    const std::string text = build(content);
    EXPECT_EQ(splitLines(text).size(), splitLines(findResource("HIGHTEMPLATE")).size());
    EXPECT_NE(text.find("[Date.UTC(2020,01,21,14,18,59),12.6],],\r\n"), std::string::npos);
}

TEST_F(CreateHighChartTest, FastChartIsThePageWithItsSeriesSwappedForTheColumns)
{
    const std::string content = "Date Time,Volts\r\n21/02/2020 14:05:30,12.64\r\n1/2/20 9:05,012.5\r\n";
    const auto fast = chart(log(content));
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(page(),
        samplePageWith(
            "21/02/2020", "[[Date.UTC(2020,01,21,14,05,30),12.64],[Date.UTC(20,01,1,9,05),12.5],],"));
    EXPECT_EQ(fast->page, samplePageWith("21/02/2020", std::string(kColumnsReference)));
    // Date.UTC(2020,1,21,14,5,30) and Date.UTC(20,1,1,9,5) as the script gives them.
    EXPECT_EQ(values(fast->columns.times()), (std::vector<double> { 1582293930000, -1575212100000 }));
    EXPECT_EQ(values(fast->columns.volts()), (std::vector<double> { 12.64, 12.5 }));

    const auto empty = CreateHighChart(folder_.path(), log("Date Time,Volts\r\n"), {}).fast;
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->page, samplePageWith("", std::string(kColumnsReference)));
    EXPECT_EQ(empty->columns.size(), 0u);
}

// The view draws only the added readings of a chart that grew from the one it shows.
TEST_F(CreateHighChartTest, ExtendedFastChartIsTheEarlierOnesColumnsThenTheAddedOnes)
{
    const BuiltChart earlier = CreateHighChart(folder_.path(), log("21/02/2020 14:05:30,12.64\r\n"), {});
    ASSERT_NE(earlier.fast, nullptr);
    const BuiltChart grown = ExtendHighChart(
        folder_.path(), earlier.layout, earlier.fast.get(), "21/02/2020 14:05:20,12.5\r\n", earlier.first);
    ASSERT_NE(grown.fast, nullptr);
    EXPECT_EQ(grown.fast->page, earlier.fast->page);
    EXPECT_EQ(values(grown.fast->columns.times()), (std::vector<double> { 1582293930000, 1582293920000 }));
    EXPECT_EQ(values(grown.fast->columns.volts()), (std::vector<double> { 12.64, 12.5 }));
    // Written after the earlier chart's readings, which it sees as they were.
    EXPECT_TRUE(grown.fast->columns.sharesStorageWith(earlier.fast->columns));
    EXPECT_EQ(values(earlier.fast->columns.times()), (std::vector<double> { 1582293930000 }));
    EXPECT_EQ(grown.fast->grewFrom, earlier.fast->id);
    EXPECT_EQ(earlier.fast->grewFrom, 0u);
    EXPECT_NE(earlier.fast->id, 0u);
    EXPECT_NE(grown.fast->id, earlier.fast->id);
    // The same readings built again are another chart.
    const auto again = chart(log("21/02/2020 14:05:30,12.64\r\n"));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->id, earlier.fast->id);
    EXPECT_EQ(again->grewFrom, 0u);
}

TEST_F(CreateHighChartTest, PagesTheFastRoadDoesNotCoverAreLoadedAsWritten)
{
    EXPECT_EQ(CreateHighChart(folder_.path(), log("21/02/2020 14:05:30,'12.64'"), {}).fast, nullptr);
    EXPECT_EQ(
        CreateHighChart(folder_.path(), log("21/02/2020 14:05:30,12.64\r\n21/02/2020 14:05:40,1e1"), {}).fast,
        nullptr);
    ChartBuild noView;
    noView.fastChart = false;
    EXPECT_EQ(CreateHighChart(folder_.path(), log("21/02/2020 14:05:30,12.64"), {}, noView).fast, nullptr);
    test::writeFile(overrideTemplatePath(folder_.path()), "%%DATA%%\r\n");
    EXPECT_EQ(CreateHighChart(folder_.path(), log("21/02/2020 14:05:30,12.64"), {}).fast, nullptr);
    EXPECT_EQ(page(), "[[Date.UTC(2020,01,21,14,05,30),12.64],],\r\n");
}

TEST_F(CreateHighChartTest, SampleLog)
{
    chart(std::string(TARNWICK_FIXTURES_DIR) + "/../../samples/LOG0001.CSV");
    EXPECT_EQ(first_, (FirstReading { "14/03/2021", "080000" }));
    EXPECT_EQ(page(), test::readFile(test::fixture("Battery-Volts.htm")));
    EXPECT_NE(page().find("[Date.UTC(2021,02,15,07,12,00),10.38]"), std::string::npos);
}

TEST_F(CreateHighChartTest, OverrideTemplateUsedAsItStands)
{
    fs::copy_file(test::fixture("chart/override-template.htm"), overrideTemplatePath(folder_.path()));
    EXPECT_EQ(build("21/02/2020 14:05:30,12.64"),
        "<plain line>\r\n"
        "cr line\r\n"
        "lf line\r\n"
        "100% and %%\r\n"
        "Title Battery Voltage over Time and %%title%%\r\n"
        "21/02/2020 21/02/2020\r\n"
        "split %%DA\r\n"
        "TA%% here\r\n"
        "data: [[Date.UTC(2020,01,21,14,05,30),12.64],],\r\n"
        "last line without break\r\n");
}

TEST_F(CreateHighChartTest, OverrideTemplateEdgeCases)
{
    const std::string overridePath = overrideTemplatePath(folder_.path());
    test::writeFile(overridePath, "");
    EXPECT_EQ(build("21/02/2020 14:05:30,12.64"), "");

    test::writeFile(overridePath, std::string("a %%VGRID%%\nb\0%%DATA%%\r\n", 22));
    EXPECT_EQ(
        build("21/02/2020 14:05:30,12.64"), "a 1\r\nb\r\n[[Date.UTC(2020,01,21,14,05,30),12.64],],\r\n");

    test::writeFile(overridePath, "no readings\r\n");
    EXPECT_EQ(build("21/02/2020 14:05:30,12.64"), "no readings\r\n");

    // Removed again, the built-in template is back at the next build.
    fs::remove(overridePath);
    EXPECT_EQ(build("Date\r\n"), samplePageWith("21/02/2020", "[],"));

    // A folder of that name is no template.
    fs::create_directory(overridePath);
    EXPECT_EQ(build("Date\r\n"), samplePageWith("21/02/2020", "[],"));
}

TEST_F(CreateHighChartTest, FailuresLeaveThePreviousPage)
{
    const std::string before = build("21/02/2020 14:05:30,12.64");
    const std::string pagePath = chartPagePath(folder_.path());
    const std::string missing = folder_ / "missing.csv";

    EXPECT_ERROR_MESSAGE(chart(missing), "Cannot open file \"" + missing + "\". No such file or directory");
    EXPECT_ERROR_MESSAGE(build("21/02/2020 14:05:30,1\r\n\r\n"), "Line 2: List index out of bounds (0)");
    EXPECT_ERROR_MESSAGE(build("21/02/2020 14:05:30,1);alert(1)"), "Line 1: '1);alert(1)' is not a number");

    // An override template that exists but cannot be read (even by root).
    const std::string overridePath = overrideTemplatePath(folder_.path());
    fs::create_symlink("/proc/self/mem", overridePath);
    EXPECT_ERROR_MESSAGE(
        build("21/02/2020 14:05:30,12.64"), "Cannot open file \"" + overridePath + "\". Input/output error");
    fs::remove(overridePath);

    // A first reading recorded elsewhere that carries something else than a date into the title.
    const FirstReading odd { "1/2/3'+alert(1)+'", "1" };
    EXPECT_ERROR_MESSAGE(CreateHighChart(folder_.path(), log("21/02/2020 14:05:30,1"), odd),
        "'1/2/3'+alert(1)+'' cannot stand in the chart title");
    EXPECT_EQ(page(), before);

    // The page cannot be created: a folder stands in its place, or the js folder is gone.
    fs::remove(pagePath);
    fs::create_directory(pagePath);
    EXPECT_ERROR_MESSAGE(
        build("21/02/2020 14:05:30,12.64"), "Cannot create file \"" + pagePath + "\". Is a directory");
    fs::remove_all(folder_ / "js");
    EXPECT_ERROR_MESSAGE(build("21/02/2020 14:05:30,12.64"),
        "Cannot create file \"" + pagePath + "\". No such file or directory");
    EXPECT_FALSE(fs::exists(pagePath));
}

TEST_F(CreateHighChartTest, FullDiskGivesStreamWriteErrorAndKeepsThePreviousPage)
{
    const std::string pagePath = chartPagePath(folder_.path());
    // A log converted on one thread, and one large enough for several, its page written on
    // a thread of its own and the disk full early in it, then near its end.
    struct Case {
        int lines;
        rlim_t limit;
    };
    for (const Case c : { Case { 20000, 65536 }, Case { 200000, 2 << 20 }, Case { 200000, 7000000 } }) {
        std::string content;
        for (int i = 0; i < c.lines; ++i)
            content += "21/02/2020 14:05:30,12.64\r\n";
        const std::string logPath = log(content);
        // No page yet, then a page from an earlier call: neither a cut-off page nor a
        // temporary file is left.
        for (const bool earlierPage : { false, true }) {
            SCOPED_TRACE(std::to_string(c.lines) + " lines, " + (earlierPage ? "earlier page" : "no page"));
            if (earlierPage)
                build("21/02/2020 14:05:30,12.64");
            else
                fs::remove(pagePath);
            const std::string before = earlierPage ? page() : "";
            EXPECT_EQ(test::runWithFileSizeLimit(c.limit,
                          [&] {
                              return test::thrownMessage(
                                  [&] { CreateHighChart(folder_.path(), logPath, {}); });
                          }),
                "Stream write error");
            EXPECT_EQ(fs::exists(pagePath), earlierPage);
            if (earlierPage) {
                EXPECT_EQ(page(), before);
            }
            EXPECT_EQ(test::temporaryFilesIn(folder_.path()), std::vector<std::string> {});
        }
    }
}

// An earlier page changed since it was laid out is told before a line of the added text
// fails in a later piece, as the page is written on a thread of its own; that page stays.
TEST_F(CreateHighChartTest, ChangedEarlierPageComesBeforeALaterLineThatFails)
{
    const std::string pagePath = chartPagePath(folder_.path());
    const BuiltChart earlier = CreateHighChart(folder_.path(), log("21/02/2020 14:05:30,12.64\r\n"), {});
    ASSERT_TRUE(earlier.layout.extendable);
    test::writeFile(pagePath, page() + " ");
    const std::string changed = page();
    std::string added;
    for (int i = 0; i < 200000; ++i)
        added += "21/02/2020 14:05:31,12.64\r\n";
    added += "21/02/2020 14:05:32,x\r\n";
    EXPECT_THROW(
        ExtendHighChart(folder_.path(), earlier.layout, earlier.fast.get(), added, earlier.first), StalePage);
    EXPECT_EQ(page(), changed);
    EXPECT_EQ(test::temporaryFilesIn(folder_.path()), std::vector<std::string> {});
}

} // namespace
} // namespace tarnwick
