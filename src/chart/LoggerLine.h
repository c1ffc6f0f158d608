#pragma once

#include "chart/TextBuffer.h"

#include <string_view>

namespace tarnwick {

/// For a line in the logger's own form "dd/mm/yyyy hh:mm:ss,volts" (two-digit parts,
/// volts of digits and at most one ".", nothing after them) appends its point text and
/// returns true; returns false, appending nothing, for any other line. The point is the
/// one the general conversion gives such a line, found a word at a time.
bool appendLoggerPoint(std::string_view line, TextBuffer& series);

} // namespace tarnwick
