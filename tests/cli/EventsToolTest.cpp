// tarnwick-chart --events and --days over generated logs whose events are known.
#include "KnownEventLogs.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "chart/ProgramPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> withHeader(const char* header, std::vector<std::string> lines)
{
    lines.insert(lines.begin(), header);
    return lines;
}

constexpr const char* kEventsHeader = "kind,start,end,seconds,lowest_v,highest_v,rating";
constexpr const char* kDaysHeader = "day,readings,lowest_v,lowest_at,highest_v,mean_v,resting_v,charge_pct";

class KnownEvents : public testing::TestWithParam<test::KnownEventLog> { };

TEST_P(KnownEvents, PrintedRowByRow)
{
    const test::KnownEventLog& known = GetParam();
    test::TempFolder program, scratch;
    test::writeFile(program / "LOG.CSV", known.log);
    std::vector<std::string> args { "--folder", program.path(), "--events" };
    args.insert(args.end(), known.options.begin(), known.options.end());
    args.push_back(program / "LOG.CSV");
    const test::ToolRun events = test::runTool(args, scratch.path());
    ASSERT_EQ(events.status, 0) << events.err;
    EXPECT_EQ(linesOf(events.out), withHeader(kEventsHeader, known.events));
    if (!known.note.empty()) {
        EXPECT_NE(events.err.find(known.note), std::string::npos) << events.err;
    }
    // The readings are looked at without a page.
    EXPECT_FALSE(std::filesystem::exists(chartPagePath(program.path())));

    if (known.days.empty())
        return;
    args[2] = "--days";
    const test::ToolRun days = test::runTool(args, scratch.path());
    ASSERT_EQ(days.status, 0) << days.err;
    EXPECT_EQ(linesOf(days.out), withHeader(kDaysHeader, known.days));
}

INSTANTIATE_TEST_SUITE_P(Logs, KnownEvents, testing::ValuesIn(test::knownEventLogs()),
    [](const testing::TestParamInfo<test::KnownEventLog>& info) {
        std::string name;
        for (char c : info.param.name)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Lines outside the logger's plain form reach the chart as its script reads them; a reading
// whose volts are quoted text is a gap in the chart and is said to be left out.
TEST(EventsTool, ReadingsOutsideThePlainForm)
{
    test::TempFolder program, scratch;
    std::string log = test::knownEventLogs()[3].log; // low and flat
    log.replace(log.find(",12.60"), 6, ", +12.6e0");
    log.insert(0, "6/6/2024 11:59:59,'n/a'\n");
    test::writeFile(program / "LOG.CSV", log);
    const test::ToolRun run
        = test::runTool({ "--folder", program.path(), "--events", program / "LOG.CSV" }, scratch.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(linesOf(run.out),
        withHeader(kEventsHeader,
            { "low,06/06/2024 12:01:00,06/06/2024 12:08:30,450,10.2,,",
                "flat,06/06/2024 12:03:00,06/06/2024 12:04:30,90,10.2,," }));
    EXPECT_NE(run.err.find("1 reading whose volts are not a number left out"), std::string::npos) << run.err;
}

TEST(EventsTool, EventsThenDaysOfAddedLogs)
{
    test::TempFolder program, scratch;
    test::writeFile(program / "A.CSV", test::GeneratedLog(1, 6, 2024, 0, 0, 0, 60).hold(12.6, 120).text());
    test::writeFile(program / "B.CSV", test::GeneratedLog(2, 6, 2024, 0, 0, 0, 60).hold(12.4, 120).text());
    const test::ToolRun run = test::runTool(
        { "--folder", program.path(), "--days", "--events", program / "B.CSV", program / "A.CSV" },
        scratch.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Added out of order, read in time order: one gap between the two days.
    EXPECT_EQ(linesOf(run.out),
        (std::vector<std::string> { kEventsHeader, "gap,01/06/2024 00:01:00,02/06/2024 00:00:00,86340,,,", "",
            kDaysHeader, "01/06/2024,2,12.6,01/06/2024 00:00:00,12.6,12.60,,",
            "02/06/2024,2,12.4,02/06/2024 00:00:00,12.4,12.40,," }));
}

// Two days resting at 12.5 V: each kind reads its own state of charge from its table, and
// LiFePO4 is told that it does not fit.
TEST(EventsTool, BatteryKindsByName)
{
    const struct {
        std::vector<std::string> option;
        const char* percent;
        bool misfit;
    } cases[] = {
        { {}, "80", false },
        { { "--battery", "flooded" }, "80", false },
        { { "--battery", "lead-acid" }, "80", false },
        { { "--battery", "agm" }, "71", false },
        { { "--battery=AGM" }, "71", false },
        { { "--battery", "lifepo4" }, "16", true },
        { { "--battery=LiFePO4" }, "16", true },
    };
    test::TempFolder program, scratch;
    test::writeFile(
        program / "LOG.CSV", test::GeneratedLog(1, 6, 2024, 0, 0, 0, 60).hold(12.5, 2 * 86'400).text());
    for (const auto& c : cases) {
        std::vector<std::string> args { "--folder", program.path(), "--days" };
        args.insert(args.end(), c.option.begin(), c.option.end());
        args.push_back(program / "LOG.CSV");
        const test::ToolRun run = test::runTool(args, scratch.path());
        const std::string name = c.option.empty() ? "no option" : c.option.back();
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_EQ(lines.size(), 3u) << name << ": " << run.out;
        EXPECT_TRUE(lines[2].starts_with("02/06/2024,1440,12.5,")) << name << ": " << lines[2];
        EXPECT_TRUE(lines[2].ends_with(std::string(",12.5,") + c.percent)) << name << ": " << lines[2];
        EXPECT_EQ(run.err.find("do not look like a LiFePO4 battery's") != std::string::npos, c.misfit)
            << name << ": " << run.err;
    }
}

TEST(EventsTool, UnknownBatteryKind)
{
    test::TempFolder scratch;
    for (const char* name : { "nicad", "gel", "" }) {
        const test::ToolRun run = test::runTool({ "--battery", name, "--events", "LOG.CSV" }, scratch.path());
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.err,
            std::string("tarnwick-chart: unknown battery kind ") + name + " (flooded, agm or lifepo4)\n");
    }
}

// Each --compare log is a series of its own, each line under a first field naming it.
TEST(EventsTool, ComparedLogsEachASeries)
{
    test::TempFolder program, scratch;
    test::writeFile(program / "LOG0001.CSV", test::GeneratedLog(1, 6, 2024, 8, 0, 0).hold(12.7, 1200).text());
    test::writeFile(program / "LOG,2.CSV",
        test::GeneratedLog(1, 6, 2024, 8, 5, 0).hold(12.05, 300).hold(11.5, 400).hold(12.05, 300).text());
    const struct {
        std::vector<std::string> options;
        int status;
        std::vector<std::string> out;
    } cases[] = {
        { { "--events", "--days", "--compare", program / "LOG,2.CSV" }, 0,
            { "series,kind,start,end,seconds,lowest_v,highest_v,rating",
                R"("LOG,2.CSV",low,01/06/2024 08:10:00,01/06/2024 08:16:40,400,11.5,,)", "",
                "series,day,readings,lowest_v,lowest_at,highest_v,mean_v,resting_v,charge_pct",
                "LOG0001.CSV,01/06/2024,1200,12.7,01/06/2024 08:00:00,12.7,12.70,,",
                R"("LOG,2.CSV",01/06/2024,1000,11.5,01/06/2024 08:10:00,12.05,11.83,,)" } },
        // Without a comparison the header is as it always was.
        { { "--events" }, 0, { kEventsHeader } },
        // The page holds the first series alone: a comparison is only printed.
        { { "--compare=" + (program / "LOG,2.CSV") }, 2, {} },
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(program / "LOG0001.CSV");
        const test::ToolRun run = test::runTool(args, scratch.path());
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(linesOf(run.out), c.out) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(chartPagePath(scratch.path())));
}

} // namespace
} // namespace tarnwick
