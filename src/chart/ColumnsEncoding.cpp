#include "chart/ColumnsEncoding.h"

#include "chart/ColumnBlocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace tarnwick {

// The page reads the columns as the machine's numbers; they must be little-endian ones.
static_assert(std::endian::native == std::endian::little);

namespace {

using namespace columnBlocks;

// Zeros at `out` for the range's bytes from `pos` to `end`; how many bytes of the range from
// `at` were put in all.
std::size_t zerosUpTo(char* out, std::size_t pos, std::size_t end, std::size_t at)
{
    if (pos < end) {
        std::memset(out, 0, end - pos);
        pos = end;
    }
    return pos > at ? pos - at : 0;
}

// Puts the bytes [at, at + room) of a section of `count` elements of `width` bytes, padded
// with zeros to `sectionBytes`; how many were put.
template<typename Encode>
std::size_t putSection(std::size_t count, std::size_t width, std::size_t sectionBytes, std::size_t at,
    char* out, std::size_t room, Encode encode)
{
    const std::size_t end = std::min(sectionBytes, at + room);
    const std::size_t dataEnd = std::min(end, count * width);
    std::size_t pos = at;
    while (pos < dataEnd) {
        const std::size_t i = pos / width;
        const std::size_t within = pos % width;
        if (within == 0 && pos + width <= dataEnd) {
            const std::size_t whole = dataEnd / width;
            for (std::size_t j = i; j < whole; ++j, out += width)
                encode(j, out);
            pos = whole * width;
        } else {
            char element[8];
            encode(i, element);
            const std::size_t n = std::min(width - within, dataEnd - pos);
            std::memcpy(out, element + within, n);
            out += n;
            pos += n;
        }
    }
    return zerosUpTo(out, pos, end, at);
}

// The same for a column in blocks that start at `blocks` (and end at its last): a block cut by
// the range is encoded aside and the part in the range copied.
template<typename EncodeBlock>
std::size_t putBlocks(const std::vector<std::uint32_t>& blocks, std::size_t sectionBytes, std::size_t at,
    char* out, std::size_t room, EncodeBlock encodeBlock)
{
    const std::size_t end = std::min(sectionBytes, at + room);
    const std::size_t dataEnd = std::min<std::size_t>(end, blocks.back());
    std::size_t pos = at;
    std::vector<char> aside;
    if (pos < dataEnd) {
        auto k
            = static_cast<std::size_t>(std::upper_bound(blocks.begin(), blocks.end(), pos) - blocks.begin())
            - 1;
        for (; pos < dataEnd; ++k) {
            const std::size_t begin = blocks[k];
            const std::size_t stop = blocks[k + 1];
            if (pos == begin && stop <= dataEnd) {
                encodeBlock(k, out);
                out += stop - begin;
                pos = stop;
            } else {
                aside.resize(stop - begin);
                encodeBlock(k, aside.data());
                const std::size_t n = std::min(stop, dataEnd) - pos;
                std::memcpy(out, aside.data() + (pos - begin), n);
                out += n;
                pos += n;
            }
        }
    }
    return zerosUpTo(out, pos, end, at);
}

} // namespace

std::size_t ColumnsEncoding::indexBytes() const
{
    return paddedTo8(4 * (timeBlocks.size() + voltBlocks.size()));
}

std::size_t ColumnsEncoding::timeBytes() const
{
    if (times == Times::steps)
        return paddedTo8(timeBlocks.back());
    return paddedTo8(count * (times == Times::seconds ? 4 : 8));
}

std::size_t ColumnsEncoding::voltBytes() const
{
    if (volts == Volts::steps16 || volts == Volts::steps32 || volts == Volts::nibbles16
        || volts == Volts::nibbles32)
        return voltBlocks.back();
    return count * (volts == Volts::int16 ? 2 : volts == Volts::int32 ? 4 : 8);
}

std::size_t ColumnsEncoding::fileBytes() const
{
    return kColumnsHeaderBytes + indexBytes() + timeBytes() + voltBytes();
}

std::size_t encodeColumns(
    const ColumnsEncoding& encoding, ColumnSpans columns, std::size_t offset, std::span<char> out)
{
    using Times = ColumnsEncoding::Times;
    using Volts = ColumnsEncoding::Volts;
    const std::size_t n = encoding.count;
    char* to = out.data();
    std::size_t room = out.size();
    std::size_t done = 0;
    const auto advance = [&](std::size_t put) {
        to += put;
        room -= put;
        offset += put;
        done += put;
    };

    if (offset < kColumnsHeaderBytes) {
        char header[kColumnsHeaderBytes] = { 'T', 'W', 'C', '1' };
        putNumber(header + 4, static_cast<std::uint32_t>(encoding.times));
        putNumber(header + 8, static_cast<std::uint32_t>(encoding.volts));
        putNumber(header + 12, encoding.decimals);
        putNumber(header + 16, static_cast<double>(n));
        putNumber(header + 24, encoding.timeBase);
        const std::size_t put = std::min(room, kColumnsHeaderBytes - offset);
        std::memcpy(to, header + offset, put);
        advance(put);
    }

    const std::size_t indexAt = kColumnsHeaderBytes;
    if (room > 0 && offset >= indexAt && offset < indexAt + encoding.indexBytes()) {
        const std::vector<std::uint32_t>& timeBlocks = encoding.timeBlocks;
        const std::vector<std::uint32_t>& voltBlocks = encoding.voltBlocks;
        advance(putSection(timeBlocks.size() + voltBlocks.size(), 4, encoding.indexBytes(), offset - indexAt,
            to, room, [&](std::size_t j, char* p) {
                putNumber(p, j < timeBlocks.size() ? timeBlocks[j] : voltBlocks[j - timeBlocks.size()]);
            }));
    }

    const std::size_t timeAt = indexAt + encoding.indexBytes();
    if (room > 0 && offset >= timeAt && offset < timeAt + encoding.timeBytes()) {
        const double base = encoding.timeBase;
        const double* times = columns.times.data();
        const std::size_t at = offset - timeAt;
        switch (encoding.times) {
        case Times::steps: {
            // Copied where the plan kept them: a year's times are a few kilobytes in steps,
            // but tens of millions of readings to go through.
            const std::vector<std::uint32_t>& blocks = encoding.timeBlocks;
            const std::string* kept = encoding.found && encoding.found->timeSteps.size() == blocks.back()
                ? &encoding.found->timeSteps
                : nullptr;
            advance(putBlocks(blocks, encoding.timeBytes(), at, to, room, [&](std::size_t k, char* p) {
                if (kept) {
                    std::memcpy(p, kept->data() + blocks[k], blocks[k + 1] - blocks[k]);
                    return;
                }
                WriteBytes write { p };
                timeBlock(times, k * kColumnsBlock, std::min(n, (k + 1) * kColumnsBlock), base, write);
            }));
            break;
        }
        case Times::seconds:
            advance(putSection(n, 4, encoding.timeBytes(), at, to, room, [&](std::size_t i, char* p) {
                putNumber(p, static_cast<std::int32_t>(secondsOf(times[i], base)));
            }));
            break;
        case Times::doubles:
            advance(putSection(n, 8, encoding.timeBytes(), at, to, room,
                [&](std::size_t i, char* p) { putNumber(p, times[i]); }));
            break;
        }
    }

    const std::size_t voltAt = timeAt + encoding.timeBytes();
    if (room > 0 && offset >= voltAt && offset < voltAt + encoding.voltBytes()) {
        const std::uint32_t decimals = encoding.decimals;
        const double* volts = columns.volts.data();
        const std::size_t at = offset - voltAt;
        switch (encoding.volts) {
        case Volts::steps16:
        case Volts::steps32:
        case Volts::nibbles16:
        case Volts::nibbles32: {
            const bool nibbles = encoding.volts == Volts::nibbles16 || encoding.volts == Volts::nibbles32;
            advance(putBlocks(
                encoding.voltBlocks, encoding.voltBytes(), at, to, room, [&](std::size_t k, char* p) {
                    WriteBytes write { p };
                    const std::size_t begin = k * kColumnsBlock;
                    const std::size_t end = std::min(n, begin + kColumnsBlock);
                    if (nibbles)
                        voltNibbleBlock(volts, begin, end, decimals, write);
                    else
                        voltBlock(volts, begin, end, decimals, write);
                }));
            break;
        }
        case Volts::int16:
            advance(putSection(n, 2, encoding.voltBytes(), at, to, room, [&](std::size_t i, char* p) {
                putNumber(p, static_cast<std::int16_t>(scaledVolts(volts[i], decimals)));
            }));
            break;
        case Volts::int32:
            advance(putSection(n, 4, encoding.voltBytes(), at, to, room, [&](std::size_t i, char* p) {
                putNumber(p, static_cast<std::int32_t>(scaledVolts(volts[i], decimals)));
            }));
            break;
        case Volts::doubles:
            advance(putSection(n, 8, encoding.voltBytes(), at, to, room,
                [&](std::size_t i, char* p) { putNumber(p, volts[i]); }));
            break;
        }
    }
    return done;
}

} // namespace tarnwick
