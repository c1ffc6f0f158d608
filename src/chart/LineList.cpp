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

// The high bit of every byte of `word` that is CR or LF; the lowest one set is the first
// such byte (the bits above it may be false).
std::uint64_t lineBreakBits(std::uint64_t word)
{
    const std::uint64_t cr = word ^ (kOnes * '\r');
    const std::uint64_t lf = word ^ (kOnes * '\n');
    return (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs;
}

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// First CR or LF at or after `p`, or `end`, looked for eight bytes at a time.
const char* findLineBreak(const char* p, const char* end)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            if (const std::uint64_t hits = lineBreakBits(load8(p)))
                return p + (std::countr_zero(hits) >> 3);
        }
    }
    while (p < end && !isLineBreak(*p))
        ++p;
    return p;
}

// Whether the `length` bytes at `p` hold no CR or LF. Without an early exit, so that for
// lines of one length (as loggers write them) every branch is foreseen.
bool holdsNoLineBreak(const char* p, std::size_t length)
{
    if (std::endian::native != std::endian::little || length < 8)
        return std::none_of(p, p + length, isLineBreak);
    std::uint64_t hits = lineBreakBits(load8(p + length - 8));
    for (std::size_t i = 0; i + 8 <= length; i += 8)
        hits |= lineBreakBits(load8(p + i));
    return hits == 0;
}

} // namespace

LineCursor::LineCursor(std::string_view text)
    : pos_(text.data())
    , end_(text.data() + text.size())
{
    if (const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size()))
        end_ = static_cast<const char*>(nul);
}

bool LineCursor::next(std::string_view& line)
{
    if (pos_ == end_)
        return false;
    // Most lines are as long as the one before: confirming that is cheaper than a search.
    std::size_t length = lastLength_;
    if (length >= static_cast<std::size_t>(end_ - pos_) || !isLineBreak(pos_[length])
        || !holdsNoLineBreak(pos_, length)) {
        length = static_cast<std::size_t>(findLineBreak(pos_, end_) - pos_);
        lastLength_ = length;
    }
    line = std::string_view(pos_, length);
    pos_ += length;
    if (pos_ != end_) {
        // CR LF is one line end; LF CR is two, with an empty line between them.
        if (*pos_ == '\r' && pos_ + 1 != end_ && pos_[1] == '\n')
            pos_ += 2;
        else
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
