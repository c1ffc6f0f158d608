#pragma once

#include "base/TextBuffer.h"
#include "chart/FastChart.h"

#include <string_view>

namespace tarnwick {

/// For a line in the logger's own form "dd/mm/yyyy hh:mm:ss,volts" (two-digit parts, a
/// year not starting with 0, volts of digits and at most one "." without a superfluous
/// leading zero, nothing after them) appends its point text, and to `columns` if given its
/// reading, and returns true; returns false, appending nothing, for any other line. The
/// point is the one the general conversion gives such a line, found a word at a time.
bool appendLoggerPoint(std::string_view line, TextBuffer& series, ChartColumns* columns = nullptr);

} // namespace tarnwick
