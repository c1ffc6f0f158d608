#include "chart/LineList.h"

#include "chart/FileIo.h"
#include "chart/ReplacingFile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tarnwick {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

std::uint64_t load8(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// The high bit of every byte of `word` that is CR, LF or NUL; the lowest one set is the
// first such byte (the bits above it may be false).
std::uint64_t stopBits(std::uint64_t word)
{
    const std::uint64_t cr = word ^ (kOnes * '\r');
    const std::uint64_t lf = word ^ (kOnes * '\n');
    return (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf) | ((word - kOnes) & ~word)) & kHighs;
}

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Where a line's content stops: a line end, or a NUL.
bool isStop(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

// First CR, LF or NUL at or after `p`, or `end`, looked for eight bytes at a time.
const char* findStop(const char* p, const char* end)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            if (const std::uint64_t hits = stopBits(load8(p)))
                return p + (std::countr_zero(hits) >> 3);
        }
    }
    while (p < end && !isStop(*p))
        ++p;
    return p;
}

// Whether the `length` bytes at `p` hold no CR, LF or NUL. Without an early exit, so that
// for lines of one length (as loggers write them) every branch is foreseen.
bool holdsNoStop(const char* p, std::size_t length)
{
    if (std::endian::native != std::endian::little || length < 8)
        return std::none_of(p, p + length, isStop);
    std::uint64_t hits = stopBits(load8(p + length - 8));
    for (std::size_t i = 0; i + 8 <= length; i += 8)
        hits |= stopBits(load8(p + i));
    return hits == 0;
}

// Past the run of NULs at `p` (a card's damage after a power cut is rarely short).
const char* skipNuls(const char* p, const char* end)
{
    while (p != end && *p == '\0')
        ++p;
    return p;
}

} // namespace

LineCursor::LineCursor(std::string_view text)
    : pos_(text.data())
    , end_(text.data() + text.size())
{
}

bool LineCursor::next(std::string_view& line)
{
    // NULs where a line starts are dropped: at the start, after a line end or after a run
    // that ended the line before.
    if (pos_ != end_ && *pos_ == '\0')
        pos_ = skipNuls(pos_, end_);
    if (pos_ == end_)
        return false;
    // Most lines are as long as the one before: confirming that is cheaper than a search.
    std::size_t length = lastLength_;
    if (length >= static_cast<std::size_t>(end_ - pos_) || !isStop(pos_[length])
        || !holdsNoStop(pos_, length)) {
        length = static_cast<std::size_t>(findStop(pos_, end_) - pos_);
        lastLength_ = length;
    }
    line = std::string_view(pos_, length);
    pos_ += length;
    if (pos_ == end_)
        return true;
    if (*pos_ == '\0') {
        // A run between two bytes of text ends the line; before a line end or at the end
        // of the text it is dropped.
        pos_ = skipNuls(pos_, end_);
        if (pos_ == end_ || !isLineBreak(*pos_))
            return true;
    }
    // CR LF is one line end (NULs between them dropped); LF CR is two, with an empty line
    // between them.
    if (*pos_++ == '\r') {
        if (pos_ != end_ && *pos_ == '\0')
            pos_ = skipNuls(pos_, end_);
        if (pos_ != end_ && *pos_ == '\n')
            ++pos_;
    }
    return true;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    LineCursor cursor(text);
    std::string_view line;
    while (cursor.next(line))
        lines.push_back(line);
    return lines;
}

LineList::LineList(std::string text)
    : text_(std::make_unique<const std::string>(std::move(text)))
    , lines_(splitLines(*text_))
{
}

LineList LineList::read(const std::string& path)
{
    return LineList(readWholeFile(path));
}

void writeLineList(const std::string& path, std::span<const std::string_view> lines)
{
    ReplacingFile out(path);
    for (std::string_view line : lines) {
        out.write(line);
        out.write("\r\n");
    }
    out.commit();
}

} // namespace tarnwick
