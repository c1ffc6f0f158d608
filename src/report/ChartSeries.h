#pragma once

#include "analysis/BatteryReport.h"
#include "readings/Readings.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick {

/// The series text of the chart template ("[[ms,volts],...],") for the readings in time
/// order. Beyond `columns` x 2 readings each of `columns` equal stretches gives its lowest
/// and its highest reading, in their order, at a quarter and three quarters of its span:
/// the chart draws a pixel column's lowest and highest, so at print width the line is the
/// one drawn from every reading. Each gap of `analysis` gets a reading without volts, so
/// that the line breaks there as it does in the window.
std::string reportSeriesText(
    const Readings& readings, const BatteryReport& analysis, std::size_t columns = 2400);

/// The points of reportSeriesText, times in whole ms, NaN volts for a gap's break.
ReadingColumns reportSeriesPoints(
    const Readings& readings, const BatteryReport& analysis, std::size_t columns = 2400);

} // namespace tarnwick

namespace tarnwick {

struct Report;

/// The chart page of the report: `programFolder`'s chart template (an override too, as the
/// window draws it) around reportSeriesText, titled with the first reading's day. With series
/// compared, the template around the reference that names each series' columns file, as the
/// window's chart of them is (comparedPage), titled with the first series' first day.
std::string reportChartPage(const std::string& programFolder, const Report& report);

/// The files beside the chart page of a report with series compared, name and bytes: each
/// series' reportSeriesPoints as a columns file, the first's kColumnsName and the kth
/// compared one's comparedColumnsName(k). None for a report of one series.
std::vector<std::pair<std::string, std::string>> reportColumnsFiles(const Report& report);

} // namespace tarnwick
