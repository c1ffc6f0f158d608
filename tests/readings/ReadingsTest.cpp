// A chart's readings read once from its logs, and shared from a chart on the fast road.
#include "ErrorMessage.h"
#include "GeneratedLog.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "chart/DateUtc.h"
#include "chart/SeriesText.h"
#include "readings/ReadLogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick {
namespace {

std::vector<double> values(std::span<const double> column)
{
    return { column.begin(), column.end() };
}

// NaN stands for NaN, so that columns with gaps compare.
std::vector<std::string> shown(std::span<const double> column)
{
    std::vector<std::string> texts;
    for (const double value : column)
        texts.push_back(std::isnan(value) ? "NaN" : std::to_string(value));
    return texts;
}

struct Log {
    std::string name;
    std::string text;
};

std::vector<std::string> written(const test::TempFolder& folder, const std::vector<Log>& logs)
{
    std::vector<std::string> paths;
    for (const Log& log : logs) {
        test::writeFile(folder / log.name, log.text);
        paths.push_back(folder / log.name);
    }
    return paths;
}

// A header, the logger's own lines, lines outside its plain form (read as the page's script
// reads them: a quoted text is a gap) and a log without its last line end.
TEST(ReadLogs, LogsGivenTogetherAsTheirChartHoldsThem)
{
    test::TempFolder folder;
    const std::vector<std::string> paths = written(folder,
        { { "A.CSV", "Date Time,Volts\r\n21/02/2020 14:05:30,12.64\r\n21/02/2020 14:05:31,12.6\r\n" },
            { "B.CSV", "21/02/2020 14:06:00,'n/a'\n21/2/2020 14:07, +12.6e0\n" },
            { "C.CSV", "20/02/2020 23:59:59,13.1" } });
    const Readings readings = readLogs(paths);
    EXPECT_EQ(values(readings.times()),
        (std::vector<double> { dateUtc(2020, 1, 21, 14, 5, 30), dateUtc(2020, 1, 21, 14, 5, 31),
            dateUtc(2020, 1, 21, 14, 6, 0), dateUtc(2020, 1, 21, 14, 7, 0),
            dateUtc(2020, 1, 20, 23, 59, 59) }));
    EXPECT_EQ(shown(readings.volts()), shown(std::vector<double> { 12.64, 12.6, std::nan(""), 12.6, 13.1 }));
    ASSERT_EQ(readings.parts().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(readings.parts()[i].path, paths[i]);
        EXPECT_EQ(readings.parts()[i].lines, (std::vector<std::size_t> { 3, 2, 1 })[i]);
    }
    EXPECT_TRUE(readings.leftOut().empty());
}

// A log big enough to be converted in many pieces on many threads gives what one thread
// converting it whole gives.
TEST(ReadLogs, ManyPiecesOnManyThreadsAsOneThread)
{
    test::GeneratedLog generated(1, 6, 2024, 0, 0, 0);
    for (int i = 0; i < 400; ++i)
        generated.hold(12.0 + 0.01 * (i % 50), 500);
    test::TempFolder folder;
    const std::vector<std::string> paths = written(folder, { { "BIG.CSV", generated.text() } });
    ConversionOptions oneThread;
    oneThread.threads = 1;
    oneThread.columns = true;
    const ConvertedLog whole = convertLog(
        generated.text(), {}, [](std::string_view, const FirstReading&) {}, oneThread);
    ASSERT_TRUE(whole.plain);
    ReadingOptions options;
    options.threads = 8;
    const Readings readings = readLogs(paths, options);
    EXPECT_EQ(values(readings.times()), whole.columns.times);
    EXPECT_EQ(values(readings.volts()), whole.columns.volts);
}

TEST(ReadLogs, DamagedLines)
{
    const std::string good = "21/02/2021 10:00:00,12.5\r\n";
    const struct {
        const char* name;
        std::vector<Log> logs;
        bool leaveOut;
        std::string error; ///< empty: read
        std::vector<std::string> leftOut; ///< each named by its log
        std::size_t readings;
    } cases[] = {
        { "a damaged line stops, named by its log", { { "A.CSV", good + good }, { "B.CSV", good + "\r\n" } },
            false, "B.CSV, line 2: List index out of bounds (0)", {}, 0 },
        { "a value the page would refuse", { { "A.CSV", "21/02/2021 10:00:00,<b>\r\n" } }, false,
            "A.CSV, line 1: '<b>' is not a number", {}, 0 },
        { "left out, numbered through the logs",
            { { "A.CSV", "\r\n" + good }, { "B.CSV", good + "21/02/2021 10:0" } }, true, "",
            { "A.CSV, line 1: List index out of bounds (0)", "B.CSV, line 2: List index out of bounds (1)" },
            2 },
        { "a damaged log, then one with a reading", { { "A.CSV", "\r\n" }, { "B.CSV", good } }, true, "",
            { "A.CSV, line 1: List index out of bounds (0)" }, 1 },
        { "nothing left",
            { { "A.CSV", "Date Time,Volts\r\n\r\n" }, { "B.CSV", "21/Feb/2021 10:00:00,1\r\n" } }, true,
            "Nothing was left to chart once the 2 damaged lines were left out", {}, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::vector<std::string> paths = written(folder, c.logs);
        ReadingOptions options;
        options.leaveOut = c.leaveOut;
        if (!c.error.empty()) {
            EXPECT_ERROR_MESSAGE(readLogs(paths, options), c.error);
            continue;
        }
        const Readings readings = readLogs(paths, options);
        std::vector<std::string> leftOut;
        for (const LineFault& line : readings.leftOut())
            leftOut.push_back(logLineText(readings.parts(), line.line, line.message));
        EXPECT_EQ(leftOut, c.leftOut);
        EXPECT_EQ(readings.size(), c.readings);
    }

    test::TempFolder folder;
    EXPECT_ERROR_MESSAGE(readLogs({ folder / "missing.csv" }),
        "Cannot open file \"" + (folder / "missing.csv") + "\". No such file or directory");
}

TEST(ChartReadings, ViewTheChartsColumnsAndKeepThem)
{
    FastChart chart;
    chart.page = "page";
    chart.columns = ChartColumns { { 1000, 2000 }, { 12.5, 12.75 } };
    std::shared_ptr<const FastChart> fast = makeFastChart(std::move(chart), 1);
    const Readings readings = chartReadings(fast);
    EXPECT_EQ(readings.times().data(), fast->columns.times().data());
    fast.reset();
    EXPECT_EQ(values(readings.times()), (std::vector<double> { 1000, 2000 }));
    EXPECT_EQ(values(readings.volts()), (std::vector<double> { 12.5, 12.75 }));
    // Copies share the columns too.
    const Readings copy = readings;
    EXPECT_EQ(copy.volts().data(), readings.volts().data());
}

} // namespace
} // namespace tarnwick
