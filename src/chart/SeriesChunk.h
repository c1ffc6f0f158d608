#pragma once

#include "base/TextBuffer.h"
#include "chart/FastChart.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// The first line of a piece of a log that could not be converted.
struct LineFault {
    std::size_t line; ///< counted from 1 within the piece
    std::string message; ///< without the line number
};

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
    std::optional<LineFault> fault;

    /// Empties the chunk for another piece, keeping what it has allocated.
    void clear();
};

/// Converts the lines of `text` into `chunk` (emptied first) up to the first failing one.
/// With `columns` false no columns are made.
void convertChunk(std::string_view text, bool columns, SeriesChunk& chunk);

} // namespace tarnwick
