#pragma once

#include "chart/FastChart.h"
#include "chart/RunState.h"

#include <memory>
#include <string>

namespace tarnwick {

/// How CreateHighChart goes about a build.
struct ChartBuild {
    /// Threads converting the log; 0: one for each core (one for a small log).
    unsigned threads = 0;
    /// Whether the caller shows the chart and wants the fast one where there is one.
    bool fastChart = true;
};

/// Turns the log at `logPath` into the chart page of `programFolder`'s js folder.
/// Records FirstReadingDate/FirstReadingTime in `state` while FirstReadingTime is empty.
/// Throws Error with the user's message; on failure the previous page stays unchanged.
/// Returns the chart for the window's fast road, or null where the page must be loaded
/// as written (an override template, a reading outside the logger's plain form).
std::shared_ptr<const FastChart> CreateHighChart(const std::string& programFolder, const std::string& logPath,
    RunState& state, const ChartBuild& build = {});

} // namespace tarnwick
