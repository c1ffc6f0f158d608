#pragma once

#include "base/TextBuffer.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// The merged log that a chain of Adds writes, made in memory: the lines of each part in
/// turn, every line followed by CR LF.
class MergedText {
public:
    /// Room for parts of about `bytes` in all; only what is written costs memory.
    explicit MergedText(std::size_t bytes = 0);

    /// Appends the lines of a log's text as loadLogText gives it.
    void append(std::string_view logText);
    /// Appends the lines of the log at `path` as loadLogText reads it; throws its errors.
    void appendLog(const std::string& path);
    /// Appends each log in turn as appendLog does, reading those already in the merged form
    /// on several threads at once. `appended(i)` runs on this thread once log `i` is in; what
    /// it throws stops the reading. A log that cannot be read throws its error, the logs
    /// before it appended.
    void appendLogs(const std::vector<std::string>& paths, const std::function<void(std::size_t)>& appended);
    /// Appends the merged text as it stands, as adding the merged log to itself does.
    void appendItself();

    /// Empties the text for other parts, keeping its room.
    void clear()
    {
        buffer_.clear();
        lines_ = 0;
        ends_.clear();
    }

    std::size_t parts() const { return ends_.size(); }
    /// The lines of part `part`.
    std::size_t linesOf(std::size_t part) const
    {
        return ends_[part].lines - (part == 0 ? linesBefore_ : ends_[part - 1].lines);
    }
    std::string_view view() const { return buffer_.view(); }
    /// The merged text of the first `count` parts.
    std::string_view firstParts(std::size_t count) const;
    /// The part (from 0) that holds `line` (from 1); the last part for a line past the end.
    std::size_t partOfLine(std::size_t line) const;

private:
    struct End {
        std::size_t bytes;
        std::size_t lines;
    };

    TextBuffer buffer_;
    std::size_t lines_ = 0;
    std::size_t linesBefore_ = 0; ///< none: a merged text starts empty
    std::vector<End> ends_; ///< where each part ends, in bytes and lines
};

} // namespace tarnwick
