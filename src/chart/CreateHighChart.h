#pragma once

#include "chart/RunState.h"

#include <string>

namespace tarnwick {

/// Turns the log at `logPath` into the chart page of `programFolder`'s js folder.
/// Records FirstReadingDate/FirstReadingTime in `state` while FirstReadingTime is empty.
/// Throws Error with the user's message; on failure the previous page stays unchanged.
void CreateHighChart(const std::string& programFolder, const std::string& logPath, RunState& state);

} // namespace tarnwick
