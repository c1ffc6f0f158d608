#pragma once

#include "chart/FastChart.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::fuzz {

/// Prints `what` and aborts when `condition` fails, so libFuzzer keeps the input.
void expect(bool condition, std::string_view what);

/// The lines of `text` by the line list rule, worked out a byte at a time: a line ends at
/// CR LF, a lone CR or a lone LF, and a line end at the very end adds no line; NULs are
/// dropped, and a run of them with text on both sides ends the line before it.
std::vector<std::string_view> referenceLines(std::string_view text);

/// What a chart build may end in.
enum class Outcome {
    Page,
    ListIndex, ///< "Line N: List index out of bounds (K)", K from 0 to 3
    NotInteger, ///< "Line N: '...' is not a valid integer value"
    NotPlainValue, ///< "Line N: '...' is not a number" or "... is not a time"
    DateNotPlain, ///< "'...' cannot stand in the chart title"
    CannotOpen, ///< "Cannot open file "...". ..."
    CannotCreate, ///< "Cannot create file "...". ..."
    StreamWrite, ///< "Stream write error"
    Unknown,
};

/// The outcome an error message stands for; Unknown for any other message.
Outcome classifyMessage(std::string_view message);

/// Whether `series` is "[", point texts "[Date.UTC(args),volts],", then "],": args made of
/// number characters only, at least four of them, and volts a plain number or a quoted
/// text without quotation marks, backslash, "<" or ">" inside. Counts the points.
bool isSafeSeries(std::string_view series, std::size_t* points = nullptr);

/// Whether `columns` hold the readings of the safe series text `series`, each point's
/// arguments read back as decimal integers into Date.UTC and its volts as a decimal
/// literal, bit for bit.
bool columnsMatchSeries(std::string_view series, ColumnSpans columns);

/// Whether `date` holds only characters that cannot leave the title's quoted text.
bool isSafeDate(std::string_view date);

/// Checks a page built from the built-in template against the template line for line:
/// lines without placeholders unchanged, fixed values in place, `date` in the title and a
/// safe series text in the data line, which it returns (a view into `page`).
std::string_view checkBuiltInPage(std::string_view page, std::string_view date);

/// Writes `bytes` as the whole file at `path`, plainly, so the builder's own writer is
/// only exercised where the builder uses it.
void writeWholeFile(const std::string& path, std::string_view bytes);

/// A fresh folder under the system's temporary folder, removed when the process exits.
std::string makeTemporaryFolder();

} // namespace tarnwick::fuzz
