#pragma once

#include "chart/FastChart.h"
#include "chart/FirstReading.h"
#include "chart/LineFault.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

/// How CreateHighChart goes about a build.
struct ChartBuild {
    /// Threads converting the log; 0: one for each core (one for a small log).
    unsigned threads = 0;
    /// Whether the caller shows the chart and wants the fast one where there is one.
    bool fastChart = true;
    /// Whether lines that cannot be converted are left out instead of stopping the chart.
    bool chartRest = false;
};

/// What CreateHighChart yields.
struct BuiltChart {
    /// The chart for the window's fast road, or null where the page must be loaded as
    /// written (an override template, a reading outside the logger's plain form).
    std::shared_ptr<const FastChart> fast;
    FirstReading first; ///< as convertLog gives it; its date is the page title's
    std::vector<LineFault> leftOut; ///< with `chartRest`, the log's lines left out
};

/// Turns the log at `logPath` into the chart page of `programFolder`'s js folder; the first
/// reading stays `recorded` while its time is set, else it is the log's first converted line's.
/// Throws ChartError with the user's message and the first reading as it stood; on failure
/// the previous page stays unchanged.
BuiltChart CreateHighChart(const std::string& programFolder, const std::string& logPath,
    const FirstReading& recorded, const ChartBuild& build = {});

} // namespace tarnwick
