#pragma once

#include "chart/RunState.h"
#include "chart/TextBuffer.h"

#include <string_view>

namespace tarnwick {

/// Converts the lines of a log into the series text: "[", one point text
/// "[Date.UTC(year,month-1,day,h,m,s),volts]," per data line, then "],".
/// Records FirstReadingDate/FirstReadingTime in `state` while FirstReadingTime is empty.
/// Throws Error at the first line that cannot be converted, or whose values could not
/// stand in the chart script as plain values.
TextBuffer buildSeriesText(std::string_view logText, RunState& state);

} // namespace tarnwick
