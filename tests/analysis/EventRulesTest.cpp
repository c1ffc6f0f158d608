// The rules that tell engine starts, spells, glitches and rest, on generated stretches of
// one-second readings.
#include "analysis/AnalyseBattery.h"
#include "analysis/ReportCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

constexpr double kMidnight = 1'699'920'000'000; // 14/11/2023 00:00:00 UTC

// Readings one second apart, with a small deterministic noise where asked.
class Stretch {
public:
    explicit Stretch(double noise = 0)
        : noise_(noise)
    {
    }
    Stretch& hold(double seconds, double volts)
    {
        for (int s = 0; s < seconds; ++s)
            add(volts);
        return *this;
    }
    Stretch& ramp(double seconds, double from, double to)
    {
        for (int s = 0; s < seconds; ++s)
            add(from + (to - from) * s / seconds);
        return *this;
    }
    // volts(s) for s seconds from now.
    Stretch& shape(double seconds, const std::function<double(double)>& volts)
    {
        for (int s = 0; s < seconds; ++s)
            add(volts(s));
        return *this;
    }
    Stretch& values(std::initializer_list<double> volts)
    {
        for (const double v : volts)
            columns_.times.push_back(next()), columns_.volts.push_back(v);
        return *this;
    }
    const ReadingColumns& columns() const { return columns_; }

private:
    double next() { return kMidnight + 1000.0 * static_cast<double>(columns_.times.size()); }
    void add(double volts)
    {
        state_ = state_ * 6'364'136'223'846'793'005ULL + 1'442'695'040'888'963'407ULL;
        const double unit = static_cast<double>(state_ >> 11) / 9'007'199'254'740'992.0; // [0, 1)
        columns_.times.push_back(next());
        columns_.volts.push_back(std::round((volts + noise_ * (2 * unit - 1)) * 100) / 100);
    }

    double noise_;
    std::uint64_t state_ = 42;
    ReadingColumns columns_;
};

// The events but gaps, each as its kind and, for a start, its rating.
std::string eventsOf(const BatteryReport& report)
{
    std::string text;
    for (const BatteryEvent& event : report.events) {
        if (!text.empty())
            text += ' ';
        text += eventKindName(event.kind);
        if (event.kind == EventKind::crank || event.kind == EventKind::failed
            || event.kind == EventKind::glitch)
            text += '(' + ratingText(event, report.thresholds) + ')';
    }
    return text;
}

const BatteryEvent* firstOf(const BatteryReport& report, EventKind kind)
{
    for (const BatteryEvent& event : report.events)
        if (event.kind == kind)
            return &event;
    return nullptr;
}

TEST(EventRules, EngineStartsAreStartsAndNothingElse)
{
    const struct {
        const char* name;
        Stretch stretch;
        const char* events;
        double lowest; // of the first crank or failed start
    } cases[] = {
        { "an engine stop: charging falls by 1.5 V and stays down with noise across the line",
            Stretch(0.12).hold(600, 12.6).values({ 10.2, 10.3 }).hold(1800, 14.4).hold(1800, 12.9),
            "crank(healthy) charge", 10.2 },
        { "a start split by a reading back above the line",
            Stretch(0.02).hold(120, 12.6).values({ 10.62, 11.12, 11.8, 11.01 }).hold(600, 13.9),
            "crank(healthy) charge", 10.62 },
        { "the inrush caught by one reading, the cranking near 10 V",
            Stretch(0.02).hold(120, 12.6).values({ 8.14, 10.0, 10.1 }).hold(600, 13.9),
            "crank(healthy) charge", 8.14 },
        { "cranking below the pass mark",
            Stretch(0.02).hold(120, 12.4).values({ 8.9, 9.2, 9.3 }).hold(600, 13.9), "crank(weak) charge",
            8.9 },
        { "a stop-start restart from a strong battery dips 1.2 V",
            Stretch(0.02).hold(120, 12.7).values({ 11.5, 11.6 }).hold(60, 12.5), "crank(healthy)", 11.5 },
        { "a stop-start restart ten seconds after the engine stopped, a smart alternator idle",
            Stretch(0.02).hold(600, 14.3).hold(10, 12.6).values({ 11.3, 11.4 }).hold(300, 12.5),
            "charge crank(healthy)", 11.3 },
        { "a restart that one reading catches only in part, the alternator after it",
            Stretch().hold(120, 12.36).values({ 11.58 }).hold(300, 13.05), "crank(healthy)", 11.58 },
        { "a restart whose loads are shed in the reading before it",
            Stretch().ramp(120, 12.3, 12.2).values({ 12.45, 11.3 }).hold(300, 13.05), "crank(healthy)",
            11.3 },
        { "three tries, then a start that works",
            Stretch(0.02)
                .hold(120, 12.5)
                .values({ 9.4, 9.6 })
                .hold(10, 12.3)
                .values({ 9.3, 9.5 })
                .hold(10, 12.2)
                .values({ 9.2, 9.4 })
                .hold(15, 12.1)
                .values({ 9.5, 9.9 })
                .hold(600, 14.0),
            "failed-start(3 tries) crank(healthy) charge", 9.2 },
        { "a worn battery coming back slowly between tries",
            Stretch(0.02)
                .hold(120, 12.35)
                .values({ 5.5, 5.4, 5.7 })
                .ramp(6, 11.6, 11.8)
                .values({ 4.5, 5.9, 5.3 })
                .ramp(8, 11.4, 11.6)
                .values({ 5.1, 5.2 })
                .ramp(20, 11.5, 13.9)
                .hold(600, 14.4),
            "failed-start(2 tries) crank(weak) charge", 4.5 },
        { "tries that never start the engine",
            Stretch(0.02)
                .hold(120, 12.5)
                .values({ 9.4, 9.6 })
                .hold(20, 12.3)
                .values({ 9.3, 9.4 })
                .hold(120, 12.2),
            "failed-start(2 tries)", 9.3 },
        { "starts minutes apart are two",
            Stretch(0.02)
                .hold(120, 12.5)
                .values({ 9.9, 10.1 })
                .hold(90, 12.3)
                .values({ 9.9, 10.0 })
                .hold(120, 12.2),
            "crank(healthy) crank(healthy)", 9.9 },
        { "an engine started with a maintainer on",
            Stretch(0.02).hold(600, 13.5).values({ 10.2, 10.4 }).hold(600, 14.2), "charge crank(healthy)",
            10.2 },
        { "a worn battery cranking at 4.6 V",
            Stretch(0.02).hold(120, 12.3).values({ 4.6, 4.9 }).hold(600, 13.8), "crank(weak) charge", 4.6 },
        { "a load that stays on is no start", Stretch(0.02).hold(120, 12.6).hold(600, 11.3), "low", 0 },
        { "an idle sag below the charge mark with loads on",
            Stretch(0.05).hold(600, 14.2).hold(90, 12.9).hold(600, 14.2).hold(600, 12.6), "charge", 0 },
    };
    for (const auto& c : cases) {
        const BatteryReport report = analyseBattery(c.stretch.columns(), BatteryKind::flooded, 1);
        EXPECT_EQ(eventsOf(report), c.events) << c.name;
        const BatteryEvent* start = firstOf(report, EventKind::failed);
        if (!start)
            start = firstOf(report, EventKind::crank);
        if (start) {
            EXPECT_EQ(start->lowest, c.lowest) << c.name;
        }
    }
}

TEST(EventRules, SpellsAreOneSpellAcrossFlickerAndSags)
{
    const struct {
        const char* name;
        Stretch stretch;
        const char* events;
        EventKind timed; // the first of these is timed
        double start; // seconds from the first reading
        double end;
    } cases[] = {
        { "a battery drifting across the low mark",
            Stretch()
                .hold(300, 12.3)
                .shape(7200, [](double s) { return std::fmod(s, 7) < 3 ? 11.98 : 12.01; })
                .hold(900, 12.4),
            "low", EventKind::low, 300, 7499 },
        { "low spells a few minutes apart are one",
            Stretch(0.01).hold(300, 12.05).hold(600, 11.8).hold(120, 12.3).hold(600, 11.8).hold(600, 12.05),
            "low", EventKind::low, 300, 1620 },
        { "low spells a quarter of an hour apart are two",
            Stretch(0.01).hold(300, 12.05).hold(1900, 11.8).hold(900, 12.3).hold(1900, 11.8).hold(600, 12.3),
            "low low", EventKind::low, 300, 2200 },
        { "a low battery through a short drive",
            Stretch(0.01)
                .hold(300, 12.3)
                .hold(1800, 11.8)
                .hold(900, 13.9)
                .ramp(300, 12.3, 11.9)
                .hold(1800, 11.8)
                .hold(600, 12.4),
            "low charge", EventKind::low, 300, 5100 },
        { "a low battery on a charger climbing through 12 V in bulk",
            Stretch(0.01)
                .hold(300, 11.6)
                .ramp(1500, 11.0, 13.3)
                .hold(3600, 14.4)
                .hold(1800, 11.7)
                .hold(600, 12.4),
            "low charge", EventKind::low, 0, 7200 },
        { "a drive whose idle sags below the charge mark",
            Stretch(0.05)
                .hold(300, 12.5)
                .hold(900, 14.3)
                .hold(100, 13.0)
                .hold(900, 14.3)
                .hold(60, 12.95)
                .hold(900, 14.3)
                .hold(900, 12.7),
            "charge", EventKind::charge, 300, 3160 },
        { "four minutes at idle with the lights on",
            Stretch(0.03).hold(300, 12.5).hold(900, 14.3).hold(240, 12.95).hold(900, 14.3).hold(900, 12.7),
            "charge", EventKind::charge, 300, 2340 },
        { "solar charging under passing clouds",
            Stretch()
                .hold(10'800, 12.45)
                .hold(3600, 13.0)
                .hold(3600, 13.9)
                .hold(600, 12.7)
                .hold(3600, 13.9)
                .hold(900, 12.75)
                .hold(3600, 13.8)
                .hold(7200, 12.6),
            "charge", EventKind::charge, 14'400, 26'700 },
        { "two drives a quarter of an hour apart",
            Stretch(0.02)
                .hold(300, 12.5)
                .values({ 10.0, 10.2 })
                .hold(1200, 14.3)
                .hold(900, 12.7)
                .values({ 10.1, 10.3 })
                .hold(1200, 14.3)
                .hold(900, 12.7),
            "crank(healthy) charge crank(healthy) charge", EventKind::charge, 302, 1502 },
        { "a flat battery flickering at 10.5 V",
            Stretch()
                .hold(300, 10.55)
                .shape(1200, [](double s) { return std::fmod(s, 5) < 2 ? 10.49 : 10.52; })
                .hold(900, 10.55),
            "low flat", EventKind::flat, 300, 1497 },
        { "a regulator stuck high for two minutes",
            Stretch(0.03).hold(300, 12.5).hold(600, 14.4).hold(120, 15.1).hold(600, 14.4).hold(900, 12.7),
            "charge overvoltage", EventKind::overvoltage, 900, 1020 },
        { "a charger just below 14.8 V that noise lifts across now and then",
            Stretch(0.05).hold(300, 12.5).hold(1800, 14.76).hold(900, 12.7), "charge", EventKind::charge, 300,
            2100 },
        { "a charger's absorption compensated for the cold at 14.85 V",
            Stretch(0.03).hold(300, 12.5).hold(3600, 14.85).hold(900, 12.7), "charge", EventKind::charge, 300,
            3900 },
        { "a charger that climbs past its setting",
            Stretch(0.03)
                .hold(300, 12.5)
                .hold(1800, 14.85)
                .ramp(300, 14.85, 15.4)
                .hold(300, 15.4)
                .hold(900, 12.7),
            "charge overvoltage", EventKind::overvoltage, 2168, 2700 },
        { "an engine's regulator holding 14.9 V",
            Stretch(0.03).hold(300, 12.5).values({ 10.0, 10.2 }).hold(600, 14.9).hold(900, 12.7),
            "crank(healthy) charge overvoltage", EventKind::overvoltage, 302, 902 },
        { "half a minute high is no over-voltage",
            Stretch(0.03).hold(300, 12.5).hold(600, 14.4).hold(30, 15.1).hold(600, 14.4).hold(900, 12.7),
            "charge", EventKind::charge, 300, 1530 },
    };
    for (const auto& c : cases) {
        const BatteryReport report = analyseBattery(c.stretch.columns(), BatteryKind::flooded, 1);
        EXPECT_EQ(eventsOf(report), c.events) << c.name << "\n" << eventsCsv(report);
        const BatteryEvent* timed = firstOf(report, c.timed);
        ASSERT_TRUE(timed) << c.name;
        EXPECT_EQ((timed->start - kMidnight) / 1000, c.start) << c.name;
        EXPECT_EQ((timed->end - kMidnight) / 1000, c.end) << c.name;
    }
}

TEST(EventRules, LowAndFlatAreTheChargeNotALoad)
{
    // A 48 V bank's bursts of load through the day: 20 s pieces of 20-90 A.
    const auto bursts = [](double rested, double perAmp) {
        return [=](double s) { return rested - perAmp * (20 + std::fmod(s / 20 * 37, 70)); };
    };
    const struct {
        const char* name;
        Stretch stretch;
        int scale;
        const char* events;
    } cases[] = {
        { "a charged battery under a heavy load for ten minutes",
            Stretch(0.02).hold(600, 12.6).hold(600, 11.4).hold(900, 12.55), 1, "" },
        { "a 48 V bank sagging under bursts of load while charged",
            Stretch(0.05)
                .hold(1800, 50.0)
                .shape(900, bursts(50.0, 0.05))
                .hold(1800, 49.9)
                .shape(1200, bursts(49.9, 0.05))
                .hold(1800, 49.8),
            4, "" },
        { "a discharged battery under a load, back to 11.9 V after it",
            Stretch(0.02).hold(600, 11.95).hold(600, 11.4).hold(900, 11.9), 1, "low" },
        { "a 48 V bank that stays below the low mark between its loads",
            Stretch(0.05)
                .hold(1800, 49.0)
                .shape(900, bursts(47.7, 0.05))
                .hold(1800, 47.7)
                .shape(900, bursts(47.6, 0.05))
                .hold(1800, 47.6)
                .hold(1800, 50.0),
            4, "low" },
        { "a 48 V bank's burst of load, then back just above the low mark and slowly recovering",
            Stretch(0.05).hold(1800, 50.0).shape(900, bursts(48.6, 0.05)).ramp(2400, 48.1, 48.3), 4, "" },
        { "a load's sag, then resting just under the low mark for ten minutes",
            Stretch(0.02).hold(1800, 12.6).hold(600, 11.4).hold(600, 11.97).hold(2400, 12.05), 1, "low" },
        { "a load's sag, then resting at the low mark, noise lifting it across now and then",
            Stretch()
                .hold(1800, 12.6)
                .hold(600, 11.4)
                .shape(600, [](double s) { return std::fmod(s, 7) < 5 ? 11.98 : 12.01; })
                .hold(2400, 12.05),
            1, "low" },
        { "a low battery pulled below 10.5 V by a load, resting at 11.8 V either side",
            Stretch(0.02).hold(1800, 11.8).hold(600, 10.2).hold(1800, 11.8), 1, "low" },
        { "a load that pulls the volts down over ten minutes, back at 12.25 V after it",
            Stretch(0.02).hold(1800, 12.3).ramp(600, 12.1, 11.5).hold(600, 11.5).hold(1800, 12.25), 1, "" },
        { "a low bank pulled below 10.5 V over minutes, back above where an empty battery rests",
            Stretch(0.02).hold(1800, 11.7).ramp(600, 11.2, 10.3).hold(300, 10.2).hold(1800, 11.6), 1, "low" },
        { "an engine idling below the low mark on a full battery, its loads above the alternator's output",
            Stretch(0.02)
                .hold(600, 12.8)
                .values({ 9.8, 9.7, 9.9 })
                .hold(20, 13.4)
                .hold(600, 11.8)
                .hold(900, 14.4)
                .hold(600, 12.9),
            1, "crank(healthy) charge" },
        { "the same engine idling below it for 35 minutes: the battery drains",
            Stretch(0.02)
                .hold(600, 12.8)
                .values({ 9.8, 9.7, 9.9 })
                .hold(20, 13.4)
                .hold(2100, 11.8)
                .hold(900, 14.4)
                .hold(600, 12.9),
            1, "crank(healthy) low charge" },
        { "a load that runs for three quarters of an hour",
            Stretch(0.02).hold(600, 12.4).hold(2700, 11.6).hold(900, 12.3), 1, "low" },
        { "an inverter's surge under 10.5 V for two minutes",
            Stretch(0.02).hold(600, 12.5).hold(120, 10.3).hold(900, 12.45), 1, "" },
        { "a shorted cell: the volts drop by two and stay there",
            Stretch(0.02).hold(600, 12.5).hold(3600, 10.4), 1, "low flat" },
    };
    for (const auto& c : cases) {
        const BatteryReport report = analyseBattery(c.stretch.columns(), BatteryKind::flooded, 1);
        EXPECT_EQ(report.thresholds.low, 12.0 * c.scale) << c.name;
        EXPECT_EQ(eventsOf(report), c.events) << c.name;
    }
}

TEST(EventRules, GlitchesAreTheirOwnKindAndLeftOut)
{
    const struct {
        const char* name;
        Stretch stretch;
        const char* events;
        std::size_t glitchReadings;
        double dayLowest;
    } cases[] = {
        { "a cut-short line read as 1 V", Stretch(0.02).hold(300, 12.6).values({ 1 }).hold(300, 12.6),
            "glitch(1 reading)", 1, 12.58 },
        { "a 0 V reading", Stretch(0.02).hold(300, 12.6).values({ 0 }).hold(300, 12.6), "glitch(1 reading)",
            1, 12.58 },
        { "six minutes at 30 V on a 12 V battery",
            Stretch(0.02).hold(300, 12.6).hold(360, 30).hold(300, 12.6), "glitch(360 readings)", 360, 12.58 },
        { "a lone reading far above both neighbours",
            Stretch(0.02).hold(300, 12.6).values({ 16.3 }).hold(300, 12.6), "glitch(1 reading)", 1, 12.58 },
        { "a lone reading far below while charging",
            Stretch(0.02).hold(300, 12.6).hold(600, 14.3).values({ 11.6 }).hold(600, 14.3).hold(300, 12.6),
            "charge glitch(1 reading)", 1, 12.58 },
        { "a pulse of a maintainer is no glitch",
            Stretch(0.02).hold(300, 12.6).values({ 14.4 }).hold(300, 12.6), "", 0, 12.58 },
        { "a lone reading 2 V low, the volts after it as before",
            Stretch().hold(300, 12.6).values({ 10.62 }).hold(300, 12.6), "glitch(1 reading)", 1, 12.6 },
        { "a 0 V reading and one at 8.7 V after it",
            Stretch().hold(300, 12.6).values({ 0, 8.7 }).hold(300, 12.6), "glitch(2 readings)", 2, 12.6 },
        { "a one-reading engine start is no glitch",
            Stretch(0.02).hold(300, 12.6).values({ 9.9 }).hold(300, 12.5), "crank(healthy)", 0, 9.9 },
    };
    for (const auto& c : cases) {
        const BatteryReport report = analyseBattery(c.stretch.columns(), BatteryKind::flooded, 1);
        EXPECT_EQ(eventsOf(report), c.events) << c.name;
        EXPECT_EQ(report.glitchReadings, c.glitchReadings) << c.name;
        ASSERT_EQ(report.days.size(), 1u) << c.name;
        EXPECT_EQ(report.days[0].lowest, c.dayLowest) << c.name;
        const bool noted = !report.notes.empty() && report.notes[0].find("glitch") != std::string::npos;
        EXPECT_EQ(noted, c.glitchReadings > 0) << c.name;
    }
}

constexpr double kHour = 3600;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

TEST(EventRules, RestingVoltageOnlyAtRest)
{
    const auto decay = [](double from, double to, double tauHours) {
        return [=](double s) { return to + (from - to) * std::exp(-s / (tauHours * kHour)); };
    };
    const struct {
        const char* name;
        BatteryKind kind;
        Stretch stretch;
        std::vector<double> resting; // a day's, NaN for none
    } cases[] = {
        { "the night after a drive, not the evening under a load", BatteryKind::flooded,
            Stretch(0.02)
                .hold(17 * kHour, 12.55)
                .values({ 10.1, 10.3 })
                .hold(kHour, 14.2)
                .shape(14 * kHour, decay(13.0, 12.6, 1))
                .values({ 10.1, 10.3 })
                .hold(kHour, 14.2)
                .shape(7 * kHour, decay(13.0, 12.6, 1))
                .hold(8 * kHour - 10, 12.3),
            { 12.55, 12.6 } },
        { "a 48 V charger in bulk below the charge mark", BatteryKind::flooded,
            Stretch(0.05).ramp(10 * kHour, 49.6, 52.6).hold(14 * kHour, 51.0).hold(8 * kHour, 51.0),
            { 51.0, 51.0 } },
        { "a heater's load just before the logger loses power", BatteryKind::flooded,
            Stretch(0.02).hold(10 * kHour, 12.7).hold(2400, 12.2), { 12.7 } },
        { "a drive every four hours", BatteryKind::flooded,
            Stretch(0.02)
                .hold(3 * kHour, 12.6)
                .hold(kHour, 14.2)
                .hold(3 * kHour, 12.6)
                .hold(kHour, 14.2)
                .hold(3 * kHour, 12.6)
                .hold(kHour, 14.2)
                .hold(3 * kHour, 12.6),
            { kNone } },
        { "LiFePO4 in bulk at 13.3 V from rest at 13.2 V", BatteryKind::lifepo4,
            Stretch(0.01)
                .hold(kHour, 13.2)
                .ramp(10 * kHour, 13.3, 13.5)
                .hold(13 * kHour, 13.25)
                .hold(8 * kHour, 13.25),
            { 13.25, 13.25 } },
    };
    for (const auto& c : cases) {
        const BatteryReport report = analyseBattery(c.stretch.columns(), c.kind, 1);
        ASSERT_EQ(report.days.size(), c.resting.size()) << c.name;
        for (std::size_t d = 0; d < c.resting.size(); ++d) {
            if (std::isnan(c.resting[d]))
                EXPECT_TRUE(std::isnan(report.days[d].resting))
                    << c.name << ", day " << d << ": " << report.days[d].resting;
            else
                EXPECT_NEAR(report.days[d].resting, c.resting[d], 0.02) << c.name << ", day " << d;
        }
    }
}

} // namespace
} // namespace tarnwick
