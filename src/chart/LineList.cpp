#include "chart/LineList.h"

#include "chart/FileIo.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tarnwick {

namespace {

// First CR or LF at or after `p`, or `end`. Looks at eight bytes at a time: logs of a
// million lines spend most of their reading time here.
const char* findLineBreak(const char* p, const char* end)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHighs = 0x8080808080808080u;
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t cr = word ^ (kOnes * '\r');
            const std::uint64_t lf = word ^ (kOnes * '\n');
            // The lowest flagged byte of each test is a true match; bytes above it may not be.
            const std::uint64_t hits = (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs;
            if (hits != 0)
                return p + (std::countr_zero(hits) >> 3);
            p += 8;
        }
    }
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

} // namespace

LineCursor::LineCursor(std::string_view text)
    : pos_(text.data())
    , end_(text.data() + text.size())
{
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        end_ = static_cast<const char*>(nul);
}

bool LineCursor::next(std::string_view& line)
{
    if (pos_ == end_)
        return false;
    const char* lineEnd = findLineBreak(pos_, end_);
    line = std::string_view(pos_, static_cast<std::size_t>(lineEnd - pos_));
    pos_ = lineEnd;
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
    OutputFile out(path);
    for (std::string_view line : lines) {
        out.write(line);
        out.write("\r\n");
    }
    out.close();
}

} // namespace tarnwick
