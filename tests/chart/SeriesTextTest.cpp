#include "chart/SeriesText.h"

#include "ErrorMessage.h"
#include "TestFiles.h"
#include "base/Error.h"
#include "chart/ChartError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

// The series text of `log` after `first`, which takes the first reading as it then stands,
// also when the conversion fails.
std::string series(const std::string& log, FirstReading& first)
{
    try {
        SeriesText text = buildSeriesText(log, first);
        first = std::move(text.first);
        return std::string(text.text.view());
    } catch (const ChartError& error) {
        first = error.first();
        throw;
    }
}

struct PointCase {
    const char* line;
    const char* point;
    const char* date;
    const char* time;
};

TEST(SeriesText, PointTextsAndRecordedReading)
{
    const PointCase cases[] = {
        { "21/02/2020 14:05:30,12.64", "[Date.UTC(2020,01,21,14,05,30),12.64],", "21/02/2020", "140530" },
        { "1/2/2020 9:05,12.5", "[Date.UTC(2020,01,1,9,05),12.5],", "1/2/2020", "905" },
        { "08/09/2020 08:09:00,12.6", "[Date.UTC(2020,08,08,08,09,00),12.6],", "08/09/2020", "080900" },
        { "31/12/2020 23:59:59,13.1,9,x", "[Date.UTC(2020,11,31,23,59,59),13.1],", "31/12/2020", "235959" },
        { "01/00/2020 00:00:00,12.0", "[Date.UTC(2020,-01,01,00,00,00),12.0],", "01/00/2020", "000000" },
        { "01/13/2020 00:00:00,12.0", "[Date.UTC(2020,12,01,00,00,00),12.0],", "01/13/2020", "000000" },
        { "01/$A/2020 00:00:00,12.0", "[Date.UTC(2020,09,01,00,00,00),12.0],", "01/$A/2020", "000000" },
        { "01/+2/2020 00:00:00,12.0", "[Date.UTC(2020,01,01,00,00,00),12.0],", "01/+2/2020", "000000" },
        { "21/02/2020 14:05:30,,12.64", "[Date.UTC(2020,01,21,14,05,30),12.64],", "21/02/2020", "140530" },
        { ",21/02/2020 14:05:30,12.64", "[Date.UTC(2020,01,21,14,05,30),12.64],", "21/02/2020", "140530" },
        { "21/02/2020  14:05:30 AM,12.64", "[Date.UTC(2020,01,21,14,05,30),12.64],", "21/02/2020", "140530" },
        { "21//02/2020 14:05:30,12.64", "[Date.UTC(2020,01,21,14,05,30),12.64],", "21/02/2020", "140530" },
        { "21/02/2020 14:05:30, 12.64", "[Date.UTC(2020,01,21,14,05,30), 12.64],", "21/02/2020", "140530" },
        { "21/02/2020 14:05:30,\"12,64\"", "[Date.UTC(2020,01,21,14,05,30),\"12,64\"],", "21/02/2020",
            "140530" },
        { "21/02/2020 14:05:30,'12.64'", "[Date.UTC(2020,01,21,14,05,30),'12.64'],", "21/02/2020", "140530" },
        { "21/02/2020 14:05:30,-1.5e-3", "[Date.UTC(2020,01,21,14,05,30),-1.5e-3],", "21/02/2020", "140530" },
        { "21/02/2020 14,12.64", "[Date.UTC(2020,01,21,14),12.64],", "21/02/2020", "14" },
    };
    for (const auto& c : cases) {
        FirstReading first;
        EXPECT_EQ(series(std::string(c.line) + "\r\n", first), std::string("[") + c.point + "],") << c.line;
        EXPECT_EQ(first.date, c.date) << c.line;
        EXPECT_EQ(first.time, c.time) << c.line;
        // Later in a log, once the first reading is recorded, a line gives the same point.
        FirstReading later;
        EXPECT_EQ(series("01/01/2000 00:00:00,1\r\n" + std::string(c.line), later),
            std::string("[[Date.UTC(2000,00,01,00,00,00),1],") + c.point + "],")
            << c.line;
    }
}

// The page's script reads "012" as octal 10 and stops at "07.50"; two digits read right.
TEST(SeriesText, NumbersTheScriptWouldMisreadLoseTheirLeadingZeros)
{
    const struct {
        const char* line;
        const char* point;
    } cases[] = {
        { "21/02/2020 14:05:30,012", "[Date.UTC(2020,01,21,14,05,30),12]," },
        { "21/02/2020 14:05:30,07.50", "[Date.UTC(2020,01,21,14,05,30),7.50]," },
        { "21/02/2020 14:05:30,05.5", "[Date.UTC(2020,01,21,14,05,30),5.5]," },
        { "21/02/2020 14:05:30,000", "[Date.UTC(2020,01,21,14,05,30),0]," },
        { "21/02/2020 14:05:30,00.5", "[Date.UTC(2020,01,21,14,05,30),0.5]," },
        { "21/02/2020 14:05:30,-012", "[Date.UTC(2020,01,21,14,05,30),-12]," },
        { "21/02/2020 14:05:30, +0012e3 ", "[Date.UTC(2020,01,21,14,05,30), +12e3 ]," },
        { "21/02/2020 14:05:30,05", "[Date.UTC(2020,01,21,14,05,30),05]," },
        { "21/02/2020 14:05:30,00", "[Date.UTC(2020,01,21,14,05,30),00]," },
        { "21/02/2020 14:05:30,0.5", "[Date.UTC(2020,01,21,14,05,30),0.5]," },
        { "21/02/2020 14:05:30,'012'", "[Date.UTC(2020,01,21,14,05,30),'012']," },
        { "010/02/0020 014:05:030,1", "[Date.UTC(20,01,10,14,05,30),1]," },
        { "08/09/2020 08:09:00,12.6", "[Date.UTC(2020,08,08,08,09,00),12.6]," },
        { "1/2/0999 09:5,12.6", "[Date.UTC(999,01,1,09,5),12.6]," },
        { "00/01/000 000:00,1", "[Date.UTC(0,00,00,0,00),1]," },
    };
    for (const auto& c : cases) {
        FirstReading first;
        EXPECT_EQ(series(c.line, first), std::string("[") + c.point + "],") << c.line;
        FirstReading later;
        EXPECT_EQ(series("01/01/2000 00:00:00,1\r\n" + std::string(c.line), later),
            std::string("[[Date.UTC(2000,00,01,00,00,00),1],") + c.point + "],")
            << c.line;
    }
    // The recorded date and time keep what the log holds.
    FirstReading first;
    series("010/02/0020 014:05:030,1", first);
    EXPECT_EQ(first.date, "010/02/0020");
    EXPECT_EQ(first.time, "01405030");
}

TEST(SeriesText, WholeLogs)
{
    FirstReading first;
    EXPECT_EQ(series("21/02/2020 14:05:30,12.64\r\n1/2/2020 9:05,12.5\r\n", first),
        "[[Date.UTC(2020,01,21,14,05,30),12.64],[Date.UTC(2020,01,1,9,05),12.5],],");
    EXPECT_EQ(first.date, "21/02/2020");
    EXPECT_EQ(first.time, "140530");

    FirstReading empty;
    EXPECT_EQ(series("", empty), "[],");
    EXPECT_EQ(
        series("Date Time,Volts\r\n   \r\n 21/02/2020 14:05:30,1\r\n\"21/02/2020 14:05:30\",1\r\n", empty),
        "[],");
    EXPECT_EQ(empty.date, "");
    EXPECT_EQ(empty.time, "");

    // Recorded values survive later calls until the time is emptied.
    FirstReading kept { "01/01/2020", "000000" };
    EXPECT_EQ(series("21/02/2020 14:05:30,12.64", kept), "[[Date.UTC(2020,01,21,14,05,30),12.64],],");
    EXPECT_EQ(kept.date, "01/01/2020");
}

TEST(SeriesText, ByteOrderMarkCostsTheFirstLine)
{
    FirstReading first;
    EXPECT_EQ(series(test::readFile(test::fixture("chart/bom.csv")), first),
        "[[Date.UTC(2020,01,21,14,05,40),12.63],],");
    EXPECT_EQ(first.time, "140540");
}

TEST(SeriesText, ReadingsOnBothSidesOfNulDamageAreRead)
{
    const std::string zeros(300, '\0');
    FirstReading first;
    EXPECT_EQ(series("21/02/2020 14:05:30,12.64\r\n" + zeros + "21/02/2020 14:06:30,12.5\r\n", first),
        "[[Date.UTC(2020,01,21,14,05,30),12.64],[Date.UTC(2020,01,21,14,06,30),12.5],],");
    // A reading the damage cut short is a line of its own, named like any broken line.
    EXPECT_THAT(test::errorMessage([&] {
        series(
            "21/02/2020 14:05:30,12.64\r\n21/02/2020 14:0" + zeros + "21/02/2020 14:06:30,12.5\r\n", first);
    }),
        testing::HasSubstr("List index out of bounds (1)"));
}

struct ErrorCase {
    const char* log;
    const char* message;
    const char* date; // recorded when the call stops
    const char* time;
};

TEST(SeriesText, Errors)
{
    const ErrorCase cases[] = {
        { "\r\n", "Line 1: List index out of bounds (0)", "", "" },
        { ",,,\r\n", "Line 1: List index out of bounds (0)", "", "" },
        { "21/02/2020 14:05:30,12.64\r\n\r\n", "Line 2: List index out of bounds (0)", "21/02/2020",
            "140530" },
        { "21/02/2020 14:05:30,12.64\r\n\r\n\r\n21/02/2020 14:05:40,12.6",
            "Line 2: List index out of bounds (0)", "21/02/2020", "140530" },
        { "21/02/2020,12.64", "Line 1: List index out of bounds (3)", "", "" },
        { "2020-02-21 14:05:30,12.64", "Line 1: List index out of bounds (2)", "", "" },
        { "21,12.64", "Line 1: List index out of bounds (1)", "", "" },
        { "21/02/2020 14:05:30", "Line 1: List index out of bounds (1)", "21/02/2020", "140530" },
        { "21/02/2020 14:05:30,12.64\r\n22/03/2020 10:00:00", "Line 2: List index out of bounds (1)",
            "21/02/2020", "140530" },
        { "21/Feb/2020 14:05:30,12.64", "Line 1: 'Feb' is not a valid integer value", "", "" },
        { "21/1.5/2020 14:05:30,12.64", "Line 1: '1.5' is not a valid integer value", "", "" },
        { "Date,Volts\r\n21/<img/2020 14:05:30,12.64", "Line 2: '<img' is not a valid integer value", "",
            "" },
        { "21/8a/2020 14:05:30,12.64", "Line 1: '8a' is not a valid integer value", "", "" },
        // The first failing line ends the call; nothing after it is looked at.
        { "21/Feb/2020 14:05:30,1\r\n\r\n", "Line 1: 'Feb' is not a valid integer value", "", "" },
    };
    for (const auto& c : cases) {
        FirstReading first;
        EXPECT_ERROR_MESSAGE(series(c.log, first), c.message) << c.log;
        EXPECT_EQ(first.date, c.date) << c.log;
        EXPECT_EQ(first.time, c.time) << c.log;
    }
}

TEST(SeriesText, ValuesThatCouldChangeTheScriptStopTheBuild)
{
    const struct {
        const char* log;
        const char* message;
    } cases[] = {
        { "21/02/2020 14:05:30,12.6);alert(1)", "Line 1: '12.6);alert(1)' is not a number" },
        { "Date,Volts\r\n21/02/2020 14:05:30,12.6\r\n21/02/2020 14:05:40,1]];x=[[1",
            "Line 3: '1]];x=[[1' is not a number" },
        { "21/02/2020 14:05:30,\"12.6\\\"", "Line 1: '\"12.6\\\"' is not a number" },
        { "21/02/2020 14:05:30,'</script><script>alert(1)</script>'",
            "Line 1: ''</script><script>alert(1)</script>'' is not a number" },
        { "21/02/2020 14:05:30,'12\"6'", "Line 1: ''12\"6'' is not a number" },
        { "21/02/2020 14:05:30,\"12.6", "Line 1: '\"12.6' is not a number" },
        { "21/02/2020 14:05:30,12.6.1", "Line 1: '12.6.1' is not a number" },
        { "21/02/2020 14:05:30,0x1F", "Line 1: '0x1F' is not a number" },
        { "21/02/2020 14:05:30,Infinity", "Line 1: 'Infinity' is not a number" },
        { "21/02/2020 14:05:30,-", "Line 1: '-' is not a number" },
        { "21/02/2020 14:05:30,1e", "Line 1: '1e' is not a number" },
        { "21/02/2020 14:05:30,1 2", "Line 1: '1 2' is not a number" },
        { "2x/02/2020 14:05:30,12.6", "Line 1: '2x' is not a number" },
        { "21/02/2020);alert(1);// 14:05:30,12.6", "Line 1: '2020);alert(1);' is not a number" },
        { "21/02/'2020' 14:05:30,12.6", "Line 1: ''2020'' is not a number" },
        { "21/02/2020 14:05:30alert(1),12.6", "Line 1: '14:05:30alert(1)' is not a time" },
        { "21/02/2020 14::30,12.6", "Line 1: '14::30' is not a time" },
        { "21/02/2020 ::,12.6", "Line 1: '::' is not a time" },
        { "21/02/2020 14:05:,12.6", "Line 1: '14:05:' is not a time" },
        { "21/02/2020 14:05:30,\"1234567890123456789012345678901234567890123456789012345678901234567890",
            "Line 1: '\"12345678901234567890123456789012345678901234567890123456789...' is not a number "
            "(longer than 64 characters)" },
        // A number no logger writes: the page would hold it whole.
        { "21/02/2020 14:05:30,12.6\r\n21/02/2020 "
          "14:05:40,11111111111111111111111111111111111111111111111111111111111111111",
            "Line 2: '111111111111111111111111111111111111111111111111111111111111...' is not a number "
            "(longer than 64 characters)" },
    };
    for (const auto& c : cases) {
        FirstReading first;
        EXPECT_ERROR_MESSAGE(series(c.log, first), c.message) << c.log;
    }
}

TEST(SeriesText, UnsafeDatePartsAreNeverRecorded)
{
    FirstReading first;
    EXPECT_ERROR_MESSAGE(
        series("21/02/20'+alert(1)+' 14:05:30,12.6", first), "Line 1: '20'+alert(1)+'' is not a number");
    EXPECT_EQ(first.date, "");
    EXPECT_EQ(first.time, "");
}

// Lines in the logger's own form take a quicker road once a reading is recorded; near
// misses of that form must give exactly what the first line of a log gives them.
TEST(SeriesText, LoggerLinesAndNearMissesConvertAlikeEverywhere)
{
    const std::string base = "21/02/2020 14:05:30,12.64";
    std::vector<std::string> lines { base, "00/00/0000 00:00:00,0", "99/99/9999 99:99:99,.5",
        "21/02/2020 14:05:30,5.", "21/02/2020 14:05:30,1234567890123456",
        "21/02/2020 14:05:30,12345678901234567", "21/12/2020 14:05:30,12.64", "21/11/2020 14:05:30,12.64",
        "21/10/2020 14:05:30,12.64", "21/01/2020 14:05:30,12.64" };
    const std::string replacements = "09/: ,.'\"a\x7F\x80";
    for (std::size_t i = 0; i < base.size() + 2; ++i) {
        for (char c : replacements) {
            std::string line = base;
            if (i < line.size())
                line[i] = c;
            else
                line += c;
            lines.push_back(line);
        }
        lines.push_back(base.substr(0, i));
    }
    for (const auto& line : lines) {
        FirstReading first;
        std::string alone;
        try {
            alone = series(line, first);
        } catch (const Error& e) {
            alone = std::string("error ") + e.what();
        }
        FirstReading second;
        std::string after;
        try {
            // Without the first point, as if the line stood alone.
            after = series("01/01/2000 00:00:00,1\r\n" + line, second);
            after.erase(1, std::string_view("[Date.UTC(2000,00,01,00,00,00),1],").size());
        } catch (const Error& e) {
            after = std::string("error ") + e.what();
            if (after.starts_with("error Line 2:"))
                after = "error Line 1:" + after.substr(13);
        }
        EXPECT_EQ(after, alone) << "line: " << line;
    }
}

} // namespace
} // namespace tarnwick
