#pragma once

#include <cstddef>
#include <string_view>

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

} // namespace tarnwick
