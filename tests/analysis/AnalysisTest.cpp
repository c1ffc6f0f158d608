// The battery analysis over readings as the chart holds them.
#include "analysis/AnalyseBattery.h"
#include "analysis/ReportCsv.h"
#include "analysis/ScanStart.h"
#include "analysis/SortedReadings.h"
#include "analysis/StateOfCharge.h"
#include "analysis/Thresholds.h"
#include "analysis/UsualInterval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kAsUsual = -1;
constexpr double kMidnight = 1'699'920'000'000; // 14/11/2023 00:00:00 UTC

TEST(UsualInterval, LowerMedianOfPositiveSteps)
{
    const struct {
        std::vector<double> times;
        double usual;
    } cases[] = {
        { {}, 0 },
        { { 5 }, 0 },
        { { 5, 5, 5 }, 0 }, // one distinct time
        { { 0, 1000, 2000, 3000 }, 1000 },
        { { 0, 1000, 3000, 6000, 10000 }, 2000 }, // steps 1, 2, 3, 4 s: the lower of the middle two
        { { 0, 0, 0, 1000, 1000, 3000 }, 1000 }, // repeated times make no steps
        // Steps close together, in one bin of the histogram: the median among them.
        { { 0, 1000, 2001, 3003, 4006, 5010 }, 1002 },
        { { 0, 60'000, 120'000, 86'400'000 }, 60'000 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(usualInterval(c.times, 1), c.usual) << c.times.size();
        EXPECT_EQ(gapThreshold(usualInterval(c.times, 1)),
            c.usual == 0 ? std::numeric_limits<double>::infinity() : std::max(10 * c.usual, 60'000.0));
    }
    EXPECT_EQ(gapThreshold(1000), 60'000);
    EXPECT_EQ(gapThreshold(10'000), 100'000);
}

TEST(SortedReadings, StableByTimeWithoutTimesThatAreNotNumbers)
{
    const ReadingColumns columns { { 3000, 1000, kNaN, 1000, 2000 }, { 3, 1, 9, 1.5, 2 } };
    const SortedReadings sorted(columns, 1);
    EXPECT_EQ(std::vector<double>(sorted.times().begin(), sorted.times().end()),
        (std::vector<double> { 1000, 1000, 2000, 3000 }));
    EXPECT_EQ(std::vector<double>(sorted.volts().begin(), sorted.volts().end()),
        (std::vector<double> { 1, 1.5, 2, 3 }));

    const Readings inOrder(ReadingColumns { { 1, 2, 2 }, { 4, 5, 6 } });
    EXPECT_EQ(SortedReadings(inOrder, 1).volts().data(), inOrder.volts().data()); // viewed, not copied

    // A view keeps the readings it views: nothing else holds these once it is made.
    const SortedReadings alone(Readings(ReadingColumns { { 1, 2 }, { 7, 8 } }), 1);
    EXPECT_EQ(
        std::vector<double>(alone.volts().begin(), alone.volts().end()), (std::vector<double> { 7, 8 }));
}

// Logs that overlap after an Add come in a few runs each in order, merged without an order of
// all the readings; more runs are sorted. Either way as a stable sort by time would give them.
TEST(SortedReadings, RunsMergedAsAStableSortOrdersThem)
{
    std::vector<double> manyRuns;
    for (int run = 0; run < 12; ++run) {
        for (int i = 0; i < 5; ++i)
            manyRuns.push_back(1000.0 * ((run * 7 + i * 3) % 11));
    }
    const std::vector<double> cases[] = {
        { 4000, 5000, 6000, 1000, 5000, 7000 }, // a day added over the end of the last
        { 3000, kNaN, 5000, 1000, kNaN, 5000, 5000, kNaN }, // times that are not numbers inside runs
        { kNaN, 2000, 2000, 1000, 1000, 1000, 3000, 2000 }, // ties within and across three runs
        { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }, // one reading a run, more runs than are merged
        manyRuns,
    };
    for (const std::vector<double>& times : cases) {
        std::vector<double> volts(times.size());
        for (std::size_t i = 0; i < volts.size(); ++i)
            volts[i] = static_cast<double>(i); // which reading it was
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < times.size(); ++i) {
            if (std::isfinite(times[i]))
                order.push_back(i);
        }
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return times[a] < times[b]; });
        std::vector<double> expectedTimes, expectedVolts;
        for (const std::size_t i : order) {
            expectedTimes.push_back(times[i]);
            expectedVolts.push_back(volts[i]);
        }
        const SortedReadings sorted(Readings(ReadingColumns { times, volts }), 1);
        EXPECT_EQ(std::vector<double>(sorted.times().begin(), sorted.times().end()), expectedTimes);
        EXPECT_EQ(std::vector<double>(sorted.volts().begin(), sorted.volts().end()), expectedVolts);
    }
}

TEST(StateOfCharge, ByItsKindsTableBetweenItsRowsForEachSystemVoltage)
{
    const struct {
        BatteryKind kind;
        int scale;
        double volts, percent;
    } cases[] = {
        { BatteryKind::flooded, 1, 12.73, 100 },
        { BatteryKind::flooded, 1, 13.1, 100 },
        { BatteryKind::flooded, 1, 12.50, 80 },
        { BatteryKind::flooded, 1, 12.30, 64.615 },
        { BatteryKind::flooded, 1, 12.10, 50 },
        { BatteryKind::flooded, 1, 11.51, 10 },
        { BatteryKind::flooded, 1, 11.36, 0 }, // the last step carried down
        { BatteryKind::flooded, 1, 10.0, 0 },
        { BatteryKind::flooded, 2, 25.0, 80 },
        { BatteryKind::flooded, 4, 48.4, 50 },
        { BatteryKind::agm, 1, 13.0, 100 },
        { BatteryKind::agm, 1, 12.80, 100 },
        { BatteryKind::agm, 1, 12.55, 75 },
        { BatteryKind::agm, 1, 12.375, 62.5 },
        { BatteryKind::agm, 1, 12.50, 71.429 },
        { BatteryKind::agm, 1, 11.75, 25 },
        { BatteryKind::agm, 1, 11.125, 12.5 },
        { BatteryKind::agm, 1, 10.0, 0 },
        { BatteryKind::agm, 2, 24.4, 50 },
        { BatteryKind::agm, 4, 47.0, 25 },
        { BatteryKind::lifepo4, 1, 14.6, 100 },
        { BatteryKind::lifepo4, 1, 13.5, 94.5 },
        { BatteryKind::lifepo4, 1, 13.25, 55 },
        { BatteryKind::lifepo4, 1, 13.0, 30 },
        { BatteryKind::lifepo4, 1, 12.4, 15 },
        { BatteryKind::lifepo4, 1, 11.0, 5 },
        { BatteryKind::lifepo4, 1, 9.0, 0 },
        { BatteryKind::lifepo4, 2, 26.6, 70 },
        { BatteryKind::lifepo4, 4, 52.8, 40 },
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(chargePercent(c.kind, c.volts, c.scale), c.percent, 0.001)
            << batteryKindName(c.kind) << " " << c.volts << " V at " << 12 * c.scale << " V";
    }
    for (const BatteryKind kind : kBatteryKinds)
        EXPECT_TRUE(std::isnan(chargePercent(kind, kNaN, 1))) << batteryKindName(kind);
}

TEST(Thresholds, EachKindsOwnMarksTimesTheSystemVoltage)
{
    const struct {
        BatteryKind kind;
        int scale;
        double weak, low, flat, charge, overVoltage;
    } cases[] = {
        { BatteryKind::flooded, 1, 9.6, 12.0, 10.5, 13.2, 14.8 },
        { BatteryKind::agm, 1, 9.6, 12.0, 10.5, 13.2, 14.8 },
        { BatteryKind::lifepo4, 1, 10.0, 12.8, 12.0, 13.6, 14.7 },
        { BatteryKind::flooded, 2, 19.2, 24.0, 21.0, 26.4, 29.6 },
        { BatteryKind::lifepo4, 4, 40.0, 51.2, 48.0, 54.4, 58.8 },
    };
    for (const auto& c : cases) {
        const Thresholds t = thresholdsFor(c.kind, c.scale);
        const std::string kind = std::string(batteryKindName(c.kind)) + " x" + std::to_string(c.scale);
        EXPECT_DOUBLE_EQ(t.crankWeak, c.weak) << kind;
        EXPECT_DOUBLE_EQ(t.low, c.low) << kind;
        EXPECT_DOUBLE_EQ(t.flat, c.flat) << kind;
        EXPECT_DOUBLE_EQ(t.charge, c.charge) << kind;
        EXPECT_DOUBLE_EQ(t.overVoltage, c.overVoltage) << kind;
    }
}

TEST(BatteryKind, NamesReadBack)
{
    for (const BatteryKind kind : kBatteryKinds)
        EXPECT_EQ(batteryKindNamed(batteryKindName(kind)), kind) << batteryKindName(kind);
    EXPECT_EQ(batteryKindNamed("Lead-Acid"), BatteryKind::flooded);
    EXPECT_EQ(batteryKindNamed("AGM"), BatteryKind::agm);
    EXPECT_EQ(batteryKindNamed("gel"), std::nullopt);
    EXPECT_EQ(batteryKindNamed(""), std::nullopt);
}

TEST(LogTime, AsTheLoggerWritesIt)
{
    EXPECT_EQ(logTimeText(1582293930000), "21/02/2020 14:05:30");
    EXPECT_EQ(logTimeText(1582293930999), "21/02/2020 14:05:30");
    EXPECT_EQ(logTimeText(-1000), "31/12/1969 23:59:59");
    EXPECT_EQ(logDayText(1582293930000), "21/02/2020");
    EXPECT_EQ(voltsText(12.64), "12.64");
    EXPECT_EQ(voltsText(kNaN), "");
}

// A month of one-second readings with a crank, a low and a charge every day.
ReadingColumns month(std::size_t readings)
{
    ReadingColumns c;
    c.times.reserve(readings);
    c.volts.reserve(readings);
    for (std::size_t i = 0; i < readings; ++i) {
        const std::size_t second = i % 86'400;
        double v = 12.6 + 0.01 * static_cast<double>(i % 7);
        if (second >= 30'000 && second < 30'003)
            v = 9.5;
        else if (second >= 40'000 && second < 42'000)
            v = 11.7;
        else if (second >= 50'000 && second < 54'000)
            v = 14.3;
        c.times.push_back(1.7e12 + 1000.0 * static_cast<double>(i));
        c.volts.push_back(v);
    }
    // A gap, and a reading whose volts are not a number.
    for (std::size_t i = readings / 2; i < readings; ++i)
        c.times[i] += 3'600'000;
    c.volts[readings / 3] = kNaN;
    return c;
}

TEST(AnalyseBattery, SameOnOneThreadAndOnMany)
{
    const ReadingColumns columns = month(2'100'000);
    const BatteryReport one = analyseBattery(columns, BatteryKind::flooded, 1);
    const BatteryReport many = analyseBattery(columns, BatteryKind::flooded, 4);
    EXPECT_EQ(eventsCsv(one), eventsCsv(many));
    EXPECT_EQ(daysCsv(one), daysCsv(many));
    EXPECT_EQ(one.withoutVolts, 1u);
    // 24 whole rounds of the pattern: a crank, a low and a charge each, and the gap; the
    // readings fall on 26 calendar days.
    EXPECT_EQ(one.events.size(), 24u * 3 + 1);
    EXPECT_EQ(one.days.size(), 26u);
}

// Five days of one-second readings at about 12.6 V with an engine start each morning, and
// what `around` gives near each midnight: volts by seconds from it (negative before it),
// kAsUsual, or NaN for a reading whose volts are not a number (with nanIsGap: no reading).
ReadingColumns fiveDays(const std::function<double(long)>& around, bool nanIsGap)
{
    ReadingColumns c;
    for (long i = 0; i < 5 * 86'400; ++i) {
        const long second = i % 86'400;
        const long fromMidnight = second < 43'200 ? second : second - 86'400;
        double v = (second >= 30'000 && second < 30'003) ? 9.5 : 12.6 + 0.01 * static_cast<double>(i % 5);
        if (const double near = around(fromMidnight); near != kAsUsual) {
            if (std::isnan(near) && nanIsGap)
                continue;
            v = near;
        }
        c.times.push_back(kMidnight + 1000.0 * static_cast<double>(i));
        c.volts.push_back(v);
    }
    return c;
}

TEST(AnalyseBattery, PartsCutAtQuietMidnightsFindWhatOnePassFinds)
{
    const struct {
        const char* name;
        std::function<double(long)> around;
        bool nanIsGap;
        bool cut; // the analysis is cut into parts at all
        bool rests = true; // some day has a resting voltage
    } cases[] = {
        { "quiet nights", [](long) { return kAsUsual; }, false, true },
        { "a low spell across each midnight", [](long s) { return s > -600 && s < 600 ? 11.8 : kAsUsual; },
            false, false },
        { "charging until an hour before, and from half an hour after",
            [](long s) { return s < -3600 || s >= 1800 ? 13.9 : kAsUsual; }, false, true, false },
        { "charging until a quarter of an hour before", [](long s) { return s < -900 ? 13.9 : kAsUsual; },
            false, false },
        { "an engine start at midnight", [](long s) { return s >= 0 && s < 3 ? 9.4 : kAsUsual; }, false,
            true },
        { "an engine start 5 s after", [](long s) { return s >= 5 && s < 8 ? 9.4 : kAsUsual; }, false, true },
        { "an engine start 40 s after", [](long s) { return s >= 40 && s < 42 ? 10.0 : kAsUsual; }, false,
            true },
        { "an engine start 40 min before", [](long s) { return s >= -2400 && s < -2397 ? 9.4 : kAsUsual; },
            false, false },
        { "a slow rise over midnight",
            [](long s) {
                return s > -7200 && s < 7200 ? 12.6 + 0.4 * static_cast<double>(s + 7200) / 14'400 : kAsUsual;
            },
            false, true },
        { "a gap over midnight", [](long s) { return s > -300 && s < 300 ? kNaN : kAsUsual; }, true, true },
        { "no volts just before", [](long s) { return s == -1 ? kNaN : kAsUsual; }, false, false },
    };
    for (const auto& c : cases) {
        const ReadingColumns columns = fiveDays(c.around, c.nanIsGap);
        const BatteryReport one = analyseBattery(columns, BatteryKind::flooded, 1);
        const BatteryReport many = analyseBattery(columns, BatteryKind::flooded, 4);
        EXPECT_EQ(eventsCsv(one), eventsCsv(many)) << c.name;
        EXPECT_EQ(daysCsv(one), daysCsv(many)) << c.name;
        EXPECT_GE(one.events.size(), 5u) << c.name;
        EXPECT_EQ(std::any_of(one.days.begin(), one.days.end(),
                      [](const DaySummary& d) { return !std::isnan(d.resting); }),
            c.rests)
            << c.name;
        const std::vector<ScanStart> starts = scanStarts(columns.times, columns.volts, one.thresholds, 4);
        EXPECT_EQ(starts.size() > 1, c.cut) << c.name;
    }
}

TEST(AnalyseBattery, ReadingsWithoutVoltsNeitherEndNorMakeSpells)
{
    ReadingColumns c;
    for (int i = 0; i < 400; ++i) {
        c.times.push_back(1000.0 * i);
        c.volts.push_back(i >= 50 && i < 390 ? (i % 10 == 0 ? kNaN : 11.5) : 12.05);
    }
    const BatteryReport report = analyseBattery(c, BatteryKind::flooded, 1);
    ASSERT_EQ(report.events.size(), 1u);
    EXPECT_EQ(report.events[0].kind, EventKind::low);
    EXPECT_EQ(report.events[0].start, 51'000);
    EXPECT_EQ(report.events[0].end, 390'000);
    EXPECT_EQ(report.days[0].readings, 400u - 34);
}

struct Stretch {
    double volts;
    long seconds;
};

// Minute readings: `day`'s stretches, one after the other, over and over for `days` days.
ReadingColumns everyDay(const std::vector<Stretch>& day, int days)
{
    ReadingColumns c;
    double t = kMidnight;
    for (int d = 0; d < days; ++d) {
        for (const Stretch& stretch : day) {
            for (long s = 0; s < stretch.seconds; s += 60, t += 60'000) {
                c.times.push_back(t);
                c.volts.push_back(stretch.volts);
            }
        }
    }
    return c;
}

TEST(KindFit, ReadingsOffChargeWhereAnotherKindRestsAreNoticed)
{
    constexpr long kHour = 3600;
    const struct {
        const char* name;
        std::vector<Stretch> day;
        BatteryKind kind;
        const char* note; // empty: it fits
    } cases[] = {
        { "a car's lead-acid battery", { { 12.6, 22 * kHour }, { 14.2, 2 * kHour } }, BatteryKind::flooded,
            "" },
        { "a car's lead-acid battery", { { 12.6, 22 * kHour }, { 14.2, 2 * kHour } }, BatteryKind::agm, "" },
        { "a car's lead-acid battery", { { 12.6, 22 * kHour }, { 14.2, 2 * kHour } }, BatteryKind::lifepo4,
            "The readings do not look like a LiFePO4 battery's: 100 % of those below 13.2 V lie below 12.8 "
            "V," },
        { "a camper's LiFePO4 battery",
            { { 13.1, 14 * kHour }, { 12.9, 2 * kHour }, { 14.2, 4 * kHour }, { 13.3, 4 * kHour } },
            BatteryKind::lifepo4, "" },
        { "a camper's LiFePO4 battery",
            { { 13.1, 14 * kHour }, { 12.9, 2 * kHour }, { 14.2, 4 * kHour }, { 13.3, 4 * kHour } },
            BatteryKind::flooded,
            "The readings do not look like a flooded lead-acid battery's: 88 % of those below 13.2 V lie at "
            "13.0 V or above," },
        { "a camper's LiFePO4 battery",
            { { 13.1, 14 * kHour }, { 12.9, 2 * kHour }, { 14.2, 4 * kHour }, { 13.3, 4 * kHour } },
            BatteryKind::agm, "The readings do not look like an AGM battery's: 88 %" },
        { "a 24 V truck's lead-acid battery", { { 25.2, 22 * kHour }, { 28.4, 2 * kHour } },
            BatteryKind::lifepo4, "100 % of those below 26.4 V lie below 25.6 V," },
        { "a 48 V LiFePO4 bank", { { 52.4, 20 * kHour }, { 56.8, 4 * kHour } }, BatteryKind::flooded,
            "100 % of those below 52.8 V lie at 52.0 V or above," },
        // Below 13.2 V less than a quarter of the time: too little to judge by.
        { "on charge most of the time", { { 14.0, 19 * kHour }, { 12.5, 5 * kHour } }, BatteryKind::lifepo4,
            "" },
        { "on float all the time", { { 13.4, 24 * kHour } }, BatteryKind::lifepo4, "" },
        { "on float all the time", { { 13.4, 24 * kHour } }, BatteryKind::flooded, "" },
        // Where both kinds could rest, neither is doubted.
        { "resting at 12.9 V", { { 12.9, 24 * kHour } }, BatteryKind::agm, "" },
        { "resting at 12.9 V", { { 12.9, 24 * kHour } }, BatteryKind::lifepo4, "" },
        // A battery management system that cut the battery off reads nothing like a battery.
        { "a LiFePO4 battery cut off for half the time",
            { { 0.2, 12 * kHour }, { 13.2, 6 * kHour }, { 13.1, 6 * kHour } }, BatteryKind::lifepo4, "" },
    };
    for (const auto& c : cases) {
        const BatteryReport report = analyseBattery(everyDay(c.day, 3), c.kind, 1);
        const std::string what = std::string(c.name) + " as " + std::string(batteryKindName(c.kind));
        EXPECT_EQ(report.kindFits, *c.note == 0) << what;
        const std::string notes = report.notes.empty() ? std::string() : report.notes.front();
        if (*c.note == 0)
            EXPECT_EQ(notes.find("do not look like"), std::string::npos) << what << ": " << notes;
        else
            EXPECT_NE(notes.find(c.note), std::string::npos) << what << ": " << notes;
    }
}

TEST(KindFit, SameOnOneThreadAndOnMany)
{
    // Enough readings to be cut into parts on many threads.
    const ReadingColumns columns = month(600'000);
    for (const BatteryKind kind : kBatteryKinds) {
        const BatteryReport one = analyseBattery(columns, kind, 1);
        const BatteryReport many = analyseBattery(columns, kind, 4);
        EXPECT_EQ(one.notes, many.notes) << batteryKindName(kind);
        EXPECT_EQ(one.kindFits, kind != BatteryKind::lifepo4) << batteryKindName(kind);
    }
}

TEST(AnalyseBattery, DaysWithoutReadingsHaveRowsThatSaySo)
{
    const auto daysOf = [](const ReadingColumns& c) {
        const BatteryReport report = analyseBattery(c, BatteryKind::flooded, 1);
        std::vector<std::string> lines;
        for (const DaySummary& day : report.days)
            lines.push_back(dayCsvLine(day));
        return lines;
    };
    constexpr double kDay = 86'400'000;
    constexpr double kHourMs = 3'600'000;
    ReadingColumns c { { kMidnight + kHourMs, kMidnight + kHourMs + 60'000 }, { 12.6, 12.5 } };
    EXPECT_EQ(daysOf(c), (std::vector<std::string> { "14/11/2023,2,12.5,14/11/2023 01:01:00,12.6,12.55,," }));

    // Three days later; the two between have no readings.
    for (const double minute : { 1, 2 }) {
        c.times.push_back(kMidnight + 3 * kDay + minute * 60'000);
        c.volts.push_back(minute == 1 ? 12.4 : 12.2);
    }
    const std::vector<std::string> between { "14/11/2023,2,12.5,14/11/2023 01:01:00,12.6,12.55,,",
        "15/11/2023,0,,,,,,", "16/11/2023,0,,,,,,", "17/11/2023,2,12.2,17/11/2023 00:02:00,12.4,12.30,," };
    EXPECT_EQ(daysOf(c), between);

    // A day whose readings all lack volts has none either.
    for (const double minute : { 1, 0 }) {
        c.times.insert(c.times.begin() + 2, kMidnight + 1.5 * kDay + minute * 60'000);
        c.volts.insert(c.volts.begin() + 2, kNaN);
    }
    EXPECT_EQ(daysOf(c), between);
}

} // namespace
} // namespace tarnwick
