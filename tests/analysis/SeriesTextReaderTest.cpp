// The series text read back into readings, as the chart page's script reads it.
#include "chart/SeriesTextReader.h"

#include "chart/SeriesText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tarnwick {
namespace {

std::string seriesOf(std::string_view log)
{
    return std::string(buildSeriesText(log).text.view());
}

// Plain lines have columns from the converter itself: reading the text back must agree.
TEST(SeriesTextReader, AgreesWithTheConvertersColumns)
{
    const std::string log = "21/02/2020 14:05:30,12.64\n1/2/2020 9:05,1\n31/02/2020 00:00:00,-3.5\n"
                            "21/02/20 14:05:30,7\n01/01/0100 00:00:00,8\n";
    ConversionOptions options;
    options.columns = true;
    const ConvertedLog plain = convertLog(
        log, {}, [](std::string_view, const FirstReading&) {}, options);
    ASSERT_TRUE(plain.plain);
    SeriesTextReader reader;
    reader.feed(seriesOf(log));
    const ChartColumns read = reader.finish();
    EXPECT_EQ(read.times, plain.columns.times);
    EXPECT_EQ(read.volts, plain.columns.volts);
}

// Times by node's Date.UTC for the page's arguments.
TEST(SeriesTextReader, LinesOutsideThePlainForm)
{
    const struct {
        const char* line;
        double time;
        double volts; // NaN: a quoted text
    } cases[] = {
        { "21/02/2020 14:05:30, +12.6e0", 1582293930000, 12.6 },
        { "21/02/2020 14:05:30:250,1", 1582293930250, 1 }, // a fourth piece is milliseconds
        { "21/02/2020 14:05:30:250:9,1", 1582293930250, 1 }, // further ones are ignored
        { "21/02/2020 14,1", 1582293600000, 1 },
        { "21/02/2020 14.9:5.5:30,1", 1582293930000, 1 }, // whole parts only
        { "21/02/2020 14:05:30,'12.6'", 1582293930000, NAN },
        { "21/02/2020 14:05:30, \"1],2\" ", 1582293930000, NAN },
        { "021/$02/02020 14:05:30,1", 1582293930000, 1 },
    };
    for (const auto& c : cases) {
        SeriesTextReader reader;
        reader.feed(seriesOf(c.line));
        const ChartColumns read = reader.finish();
        ASSERT_EQ(read.times.size(), 1u) << c.line;
        EXPECT_EQ(read.times[0], c.time) << c.line;
        if (std::isnan(c.volts))
            EXPECT_TRUE(std::isnan(read.volts[0])) << c.line;
        else
            EXPECT_EQ(read.volts[0], c.volts) << c.line;
    }
    // A time beyond what a script date holds is left out, as the chart leaves it out.
    SeriesTextReader reader;
    reader.feed(seriesOf("1/1/999999 00:00:00,1\n1/1/2020 00:00:00,2\n"));
    EXPECT_EQ(reader.finish().volts, std::vector<double> { 2 });
}

TEST(SeriesTextReader, FedInPiecesOfAnySize)
{
    const std::string text
        = seriesOf("21/02/2020 14:05:30,'1],2'\n21/02/2020 14:05:31, 2\n21/02/2020 14:05:32,3\n");
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SeriesTextReader reader;
        reader.feed(std::string_view(text).substr(0, cut));
        reader.feed(std::string_view(text).substr(cut));
        const ChartColumns read = reader.finish();
        ASSERT_EQ(read.times.size(), 3u) << cut;
        EXPECT_EQ(read.times[2], 1582293932000) << cut;
        EXPECT_EQ(read.volts[1], 2) << cut;
    }
}

} // namespace
} // namespace tarnwick
