#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// Walks the lines of a text one at a time: a line ends at CR LF, a lone CR or a
/// lone LF; a line end at the very end adds no line. Runs of NUL bytes (a card's damage
/// after a power cut) are dropped; a run with text on both sides ends the line before it.
/// Splitting a text right after an LF gives the same lines, part by part.
class LineCursor {
public:
    explicit LineCursor(std::string_view text);

    /// The next line, without its line end; false once the text is used up.
    bool next(std::string_view& line);

private:
    const char* skipNuls(const char* p);

    const char* pos_;
    const char* end_;
    const char* nul_; ///< the next NUL at or after pos_, or end_
    std::size_t lastLength_ = 0;
};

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
