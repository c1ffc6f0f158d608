#pragma once

#include "chart/LineCursor.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// The lines of `text` as views into it.
std::vector<std::string_view> splitLines(std::string_view text);

/// A file (or text) split into lines of 8-bit text, bytes unchanged.
class LineList {
public:
    explicit LineList(std::string text);
    LineList(LineList&&) = default;
    LineList& operator=(LineList&&) = default;
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;

    /// Reads the whole file; throws the "Cannot open file" error.
    static LineList read(const std::string& path);

    const std::vector<std::string_view>& lines() const { return lines_; }

private:
    // Held by pointer so that moving the list never moves the bytes the views point into.
    std::unique_ptr<const std::string> text_;
    std::vector<std::string_view> lines_;
};

/// Writes every line followed by CR LF, the last one included, in place of any file at
/// `path`; a failed write leaves that file as it was (see ReplacingFile).
void writeLineList(const std::string& path, std::span<const std::string_view> lines);

} // namespace tarnwick
