#include "chart/LineCursor.h"

#include "base/Load8.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tarnwick {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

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

const char* findNul(const char* p, const char* end)
{
    const void* nul = p == end ? nullptr : std::memchr(p, '\0', static_cast<std::size_t>(end - p));
    return nul ? static_cast<const char*>(nul) : end;
}

} // namespace

LineCursor::LineCursor(std::string_view text)
    : pos_(text.data())
    , end_(text.data() + text.size())
    , nul_(findNul(pos_, end_))
{
}

// Past the NULs at `p`; `nul` becomes the next NUL after them.
const char* LineCursor::skipNuls(const char* p)
{
    while (p != end_ && *p == '\0')
        ++p;
    nul_ = findNul(p, end_);
    return p;
}

bool LineCursor::next(std::string_view& line)
{
    // Worked in locals and stored once: `line` could otherwise alias the members.
    const char* p = pos_;
    // NULs where a line starts are dropped: at the start, after a line end or after a run
    // that ended the line before.
    if (p == nul_)
        p = skipNuls(p);
    if (p == end_) {
        pos_ = p;
        return false;
    }
    const char* const start = p;
    // No line reaches past the next NUL. Most lines are as long as the one before:
    // confirming that is cheaper than a search.
    std::size_t length = lastLength_;
    if (length >= static_cast<std::size_t>(nul_ - p) || !isLineBreak(p[length])
        || !holdsNoLineBreak(p, length)) {
        length = static_cast<std::size_t>(findLineBreak(p, nul_) - p);
        lastLength_ = length;
    }
    p += length;
    bool ended = false;
    if (p == nul_) {
        // A run between two bytes of text ends the line; before a line end or at the end
        // of the text it is dropped.
        p = skipNuls(p);
        ended = p == end_ || !isLineBreak(*p);
    }
    // CR LF is one line end (NULs between them dropped); LF CR is two, with an empty line
    // between them.
    if (!ended && *p++ == '\r') {
        if (p == nul_)
            p = skipNuls(p);
        if (p != end_ && *p == '\n')
            ++p;
    }
    pos_ = p;
    line = std::string_view(start, length);
    return true;
}

} // namespace tarnwick
