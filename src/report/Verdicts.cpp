#include "report/Verdicts.h"

#include "analysis/BatteryEvent.h"
#include "analysis/BatteryKind.h"
#include "analysis/ReportCsv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tarnwick {

namespace {

std::string voltsWithUnit(double volts)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f V", volts);
    return text;
}

std::string plural(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

struct KindTotals {
    std::size_t count = 0;
    double ms = 0;
    double longestMs = 0;
};

// Events are told apart by their kind's name, so that kinds added later are counted too.
KindTotals totalsOf(const BatteryReport& analysis, std::string_view kind)
{
    KindTotals totals;
    for (const BatteryEvent& e : analysis.events)
        if (eventKindName(e.kind) == kind) {
            ++totals.count;
            totals.ms += e.ms();
            totals.longestMs = std::max(totals.longestMs, e.ms());
        }
    return totals;
}

std::string startsVerdict(const BatteryReport& analysis)
{
    if (!analysis.cranksLookedFor)
        return "Engine starts: not looked for, the readings are further apart than 2 s.";
    std::size_t weak = 0;
    for (const BatteryEvent& e : analysis.events)
        weak += eventKindName(e.kind) == "crank" && e.weak;
    const KindTotals starts = totalsOf(analysis, "crank");
    if (starts.count == 0)
        return "Engine starts: none.";
    return "Engine starts: " + std::to_string(starts.count) + ", " + std::to_string(weak) + " weak (below "
        + voltsWithUnit(analysis.thresholds.crankWeak) + ").";
}

std::string weakestStartVerdict(const BatteryReport& analysis)
{
    const BatteryEvent* weakest = nullptr;
    for (const BatteryEvent& e : analysis.events)
        if (eventKindName(e.kind) == "crank" && (!weakest || e.lowest < weakest->lowest))
            weakest = &e;
    if (!weakest)
        return "Weakest start: none.";
    return "Weakest start: " + voltsWithUnit(weakest->lowest) + " at " + logTimeText(weakest->start) + ", "
        + (weakest->weak ? "weak." : "healthy.");
}

std::string spellsVerdict(
    const BatteryReport& analysis, std::string_view kind, const char* title, double below)
{
    const KindTotals spells = totalsOf(analysis, kind);
    std::string text = std::string(title) + " (below " + voltsWithUnit(below) + "): ";
    if (spells.count == 0)
        return text + "none.";
    return text + plural(spells.count, "spell", "spells") + ", " + lengthText(spells.ms)
        + " in all, the longest " + lengthText(spells.longestMs) + ".";
}

std::string chargingVerdict(const BatteryReport& analysis)
{
    const KindTotals charges = totalsOf(analysis, "charge");
    if (charges.count == 0)
        return "Charging: none (never at or above " + voltsWithUnit(analysis.thresholds.charge)
            + " for 5 min).";
    double fullMs = 0;
    double highest = -std::numeric_limits<double>::infinity();
    for (const BatteryEvent& e : analysis.events)
        if (eventKindName(e.kind) == "charge") {
            if (!std::isnan(e.fullMs))
                fullMs += e.fullMs;
            if (!std::isnan(e.highest))
                highest = std::max(highest, e.highest);
        }
    std::string text = "Charging: " + plural(charges.count, "charge", "charges") + ", "
        + lengthText(charges.ms) + " in all, " + lengthText(fullMs) + " at or above "
        + voltsWithUnit(analysis.thresholds.full);
    if (std::isfinite(highest))
        text += ", highest " + voltsWithUnit(highest);
    return text + ".";
}

std::string glitchesVerdict(const BatteryReport& analysis)
{
    const KindTotals glitches = totalsOf(analysis, "glitch");
    std::string text = "Glitches: " + (glitches.count ? std::to_string(glitches.count) : std::string("none"));
    if (analysis.withoutVolts)
        text += ", " + plural(analysis.withoutVolts, "reading", "readings") + " without volts";
    return text + ".";
}

std::string gapsVerdict(const BatteryReport& analysis)
{
    const KindTotals gaps = totalsOf(analysis, "gap");
    if (gaps.count == 0)
        return "Gaps: none.";
    return "Gaps: " + std::to_string(gaps.count) + ", " + lengthText(gaps.ms)
        + " without readings, the longest " + lengthText(gaps.longestMs) + ".";
}

std::string leftOutVerdict(const ReportSeries& report)
{
    const std::size_t count = report.readings.leftOut().size();
    if (count == 0)
        return "Left-out lines: none.";
    return "Left-out lines: " + plural(count, "damaged line", "damaged lines") + " left out of the chart.";
}

std::string spanOf(const std::vector<const ReportSeries*>& all)
{
    double first = std::numeric_limits<double>::infinity();
    double last = -first;
    for (const ReportSeries* series : all)
        for (double t : series->readings.times())
            if (!std::isnan(t)) {
                first = std::min(first, t);
                last = std::max(last, t);
            }
    if (first > last)
        return {};
    return logTimeText(first) + " \u2013 " + logTimeText(last) + " (" + lengthText(last - first) + ")";
}

} // namespace

std::string lengthText(double ms)
{
    const auto seconds = static_cast<long long>(std::llround(std::max(ms, 0.0) / 1000));
    char text[48];
    if (seconds < 60)
        std::snprintf(text, sizeof text, "%lld s", seconds);
    else if (seconds < 3600)
        std::snprintf(text, sizeof text, "%lld min", seconds / 60);
    else if (seconds < 86'400)
        std::snprintf(text, sizeof text, "%lld h %02lld min", seconds / 3600, seconds % 3600 / 60);
    else
        std::snprintf(text, sizeof text, "%lld d %lld h", seconds / 86'400, seconds % 86'400 / 3600);
    return text;
}

std::string spanText(const ReportSeries& series)
{
    return spanOf({ &series });
}

std::string chartSpanText(const Report& report)
{
    return spanOf(allSeries(report));
}

std::vector<std::string> verdicts(const ReportSeries& report)
{
    if (!report.nothingCharted.empty())
        return { "Nothing was charted: " + report.nothingCharted + "." };
    const BatteryReport& a = report.analysis;
    std::vector<std::string> lines {
        "Readings: " + std::to_string(a.readings) + ".",
        startsVerdict(a),
        weakestStartVerdict(a),
        spellsVerdict(a, "low", "Low", a.thresholds.low),
        spellsVerdict(a, "flat", "Flat", a.thresholds.flat),
        chargingVerdict(a),
        glitchesVerdict(a),
        gapsVerdict(a),
        leftOutVerdict(report),
    };
    for (const std::string& note : a.notes)
        lines.push_back(note);
    return lines;
}

} // namespace tarnwick
