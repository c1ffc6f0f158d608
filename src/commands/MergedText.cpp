#include "commands/MergedText.h"

#include "chart/LineCursor.h"

#include <algorithm>
#include <cstring>

namespace tarnwick {

MergedText::MergedText(std::size_t bytes)
{
    // A line may grow by one byte (LF to CR LF), so an empty one doubles.
    buffer_.reserve(2 * bytes + 64);
}

void MergedText::append(std::string_view logText)
{
    LineCursor cursor(logText);
    std::string_view line;
    while (cursor.next(line)) {
        char* out = buffer_.extend(line.size() + 2);
        std::memcpy(out, line.data(), line.size());
        out[line.size()] = '\r';
        out[line.size() + 1] = '\n';
        ++lines_;
    }
    ends_.push_back({ buffer_.size(), lines_ });
}

void MergedText::appendItself()
{
    const std::size_t size = buffer_.size();
    // Copied after the buffer has grown: extending may move it.
    char* out = buffer_.extend(size);
    std::memcpy(out, out - size, size);
    lines_ *= 2;
    ends_.push_back({ buffer_.size(), lines_ });
}

std::string_view MergedText::firstParts(std::size_t count) const
{
    return count == 0 ? std::string_view() : view().substr(0, ends_[count - 1].bytes);
}

std::size_t MergedText::partOfLine(std::size_t line) const
{
    const auto part = std::lower_bound(ends_.begin(), ends_.end(), line,
        [](const End& end, std::size_t wanted) { return end.lines < wanted; });
    return part == ends_.end() ? ends_.size() - 1 : static_cast<std::size_t>(part - ends_.begin());
}

} // namespace tarnwick
