#pragma once

#include "base/LoadControl.h"
#include "chart/FastChart.h"
#include "chart/FirstReading.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

/// How CreateHighChart goes about a build.
struct ChartBuild {
    /// Threads converting the log; 0: one for each core (one for a small log).
    unsigned threads = 0;
    /// Whether the caller shows the chart and wants the fast one where there is one.
    bool fastChart = true;
    /// Told how far the conversion is and asked whether to stop; may be null.
    const LoadControl* control = nullptr;
    /// Runs once the page is written, before it is put in place; what it throws (other than
    /// Error) ends the build with the previous page kept.
    std::function<void()> beforeCommit;
};

/// What CreateHighChart yields.
struct BuiltChart {
    /// The chart for the window's fast road, or null where the page must be loaded as
    /// written (an override template, a reading outside the logger's plain form).
    std::shared_ptr<const FastChart> fast;
    FirstReading first; ///< as convertLog gives it; its date is the page title's
};

/// Turns the log at `logPath` into the chart page of `programFolder`'s js folder; the first
/// reading stays `recorded` while its time is set, else it is the log's first converted line's.
/// Throws ChartError with the user's message and the first reading as it stood; on failure
/// the previous page stays unchanged.
BuiltChart CreateHighChart(const std::string& programFolder, const std::string& logPath,
    const FirstReading& recorded, const ChartBuild& build = {});
/// The same for a log's text already read; Cancelled when the control stops it, leaving the
/// previous page.
BuiltChart CreateHighChartFromText(const std::string& programFolder, std::string_view logText,
    const FirstReading& recorded, const ChartBuild& build = {});

} // namespace tarnwick
