#pragma once

#include "base/TextBuffer.h"
#include "chart/FastChart.h"
#include "chart/LineFault.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// A piece of a log converted on its own, as if its first line were the log's first: its
/// point texts in order and, while every data line is in the logger's plain form
/// ("dd/mm/yyyy hh:mm:ss" or "hh:mm", every part of at most four digits, volts of digits
/// with at most one "." and an optional "-"), the readings as columns.
struct SeriesChunk {
    TextBuffer text;
    ChartColumns columns;
    bool plain = true; ///< every data line so far in the plain form; else the columns are empty
    std::size_t lines = 0; ///< lines gone through, up to the failing one
    bool recorded = false; ///< a data line reached the recording step
    std::string date; ///< what it recorded, as FirstReading takes it
    std::string time;
    std::optional<LineFault> fault; ///< the first failing line, counted within the piece
    std::vector<LineFault> leftOut; ///< with `leaveOut`, every failing line instead

    /// Empties the chunk for another piece, keeping what it has allocated.
    void clear();
};

/// Converts the lines of `text` into `chunk` (emptied first) up to the first failing one,
/// or with `leaveOut` every line but the failing ones, as if those were not there.
/// With `columns` false no columns are made.
void convertChunk(std::string_view text, bool columns, SeriesChunk& chunk, bool leaveOut = false);

} // namespace tarnwick
