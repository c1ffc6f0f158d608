#include "commands/MergedText.h"

#include "base/FileIo.h"
#include "base/RetryingIo.h"
#include "chart/LineCursor.h"
#include "chart/LogText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// Whether `text` already is what its lines would be merged into: every line ended by CR LF,
// no other CR or LF, no NUL and no byte-order mark. Counts its lines.
bool inMergedForm(std::string_view text, std::size_t& lines)
{
    if (text.empty())
        return true;
    if (text.back() != '\n' || text.front() == '\n' || text.starts_with("\xEF\xBB\xBF")
        || text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // Without branches, so that it runs as wide as the machine allows.
    unsigned bad = p[0] == 0;
    std::size_t feeds = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const unsigned feed = p[i] == '\n';
        bad |= feed ^ unsigned { p[i - 1] == '\r' };
        bad |= unsigned { p[i] == 0 };
        feeds += feed;
    }
    lines = feeds;
    return bad == 0;
}

} // namespace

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

void MergedText::appendLog(const std::string& path)
{
    // Most logs are already in the merged form: read straight onto the end, no copy.
    const int fd = openRegularFile(path);
    struct stat info { };
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        char* out = buffer_.extend(size);
        std::size_t got = 0;
        int err = 0;
        while (got < size) {
            const ssize_t done = preadRetrying(fd, out + got, size - got, static_cast<off_t>(got));
            if (done <= 0) {
                err = done < 0 ? errno : 0;
                break;
            }
            got += static_cast<std::size_t>(done);
        }
        char more = 0;
        // Cut short, or still growing: the ordinary read below decides.
        const bool whole = got == size && preadRetrying(fd, &more, 1, static_cast<off_t>(size)) == 0;
        std::size_t lines = 0;
        if (whole && inMergedForm(std::string_view(out, size), lines)) {
            ::close(fd);
            lines_ += lines;
            ends_.push_back({ buffer_.size(), lines_ });
            return;
        }
        buffer_.shrink(size);
        if (err != 0) {
            ::close(fd);
            throwCannotOpen(path, err);
        }
    }
    ::close(fd);
    append(loadLogText(path).view());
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
