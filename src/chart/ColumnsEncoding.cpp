#include "chart/ColumnsEncoding.h"

#include "chart/ColumnBlocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace tarnwick {

// The page reads the columns as the machine's numbers; they must be little-endian ones.
static_assert(std::endian::native == std::endian::little);

namespace {

using namespace columnBlocks;

// Below this one thread plans the columns: starting threads would cost more than they gain.
constexpr std::size_t kReadingsForThreads = std::size_t { 1 } << 18;

// What one stretch of readings allows.
struct StretchPlan {
    bool secondsFit = true;
    bool voltsFit = true;
    std::uint32_t decimals = 0;
    double largestScaled = 0; ///< the largest |i| at `decimals`
};

StretchPlan planStretch(ColumnSpans columns, std::size_t begin, std::size_t end, double base)
{
    StretchPlan plan;
    for (std::size_t i = begin; i < end && plan.secondsFit; ++i)
        plan.secondsFit = timeFits(columns.times[i], base);
    for (std::size_t i = begin; i < end && plan.voltsFit; ++i) {
        double scaled = 0;
        // A reading exact at some decimals is exact at more: the same fraction, rounded once.
        while (!voltsFit(columns.volts[i], plan.decimals, scaled)) {
            if (plan.decimals == kMostDecimals) {
                plan.voltsFit = false;
                break;
            }
            ++plan.decimals;
            plan.largestScaled *= 10;
        }
        plan.largestScaled = std::max(plan.largestScaled, std::fabs(scaled));
    }
    return plan;
}

// What two stretches allow together.
StretchPlan joinedPlans(StretchPlan a, const StretchPlan& b)
{
    a.secondsFit = a.secondsFit && b.secondsFit;
    a.voltsFit = a.voltsFit && b.voltsFit;
    const std::uint32_t decimals = std::max(a.decimals, b.decimals);
    a.largestScaled = std::max(a.largestScaled * kPowersOfTen[decimals - a.decimals],
        b.largestScaled * kPowersOfTen[decimals - b.decimals]);
    a.decimals = decimals;
    return a;
}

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

// Block offsets from their sizes; empty if the column would pass 32 bits.
std::vector<std::uint32_t> offsetsOf(const std::vector<std::size_t>& sizes)
{
    std::vector<std::uint32_t> offsets(sizes.size() + 1, 0);
    std::size_t at = 0;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        at += sizes[k];
        if (at > 0xffffffffu)
            return {};
        offsets[k + 1] = static_cast<std::uint32_t>(at);
    }
    return offsets;
}

// Runs `work(k)` for k in [0, threads), k = 0 on this thread.
template<typename Work> void onThreads(unsigned threads, Work work)
{
    std::vector<std::jthread> workers;
    for (unsigned k = 1; k < threads; ++k)
        workers.emplace_back(work, k);
    work(0);
}

// Puts a column in steps where that is smaller than its whole numbers, volts in changes of
// a byte or of half a byte, whichever is smaller: the bytes of every block from `firstBlock`
// on counted (those before it are in `found` already), the blocks shared out among the threads.
void planSteps(ColumnsEncoding& encoding, ColumnsFindings& found, ColumnSpans columns, std::size_t firstBlock,
    unsigned threads)
{
    using Times = ColumnsEncoding::Times;
    using Volts = ColumnsEncoding::Volts;
    const bool times = encoding.times == Times::seconds;
    const bool volts = encoding.volts != Volts::doubles;
    const std::size_t n = encoding.count;
    const std::size_t blocks = (n + kColumnsBlock - 1) / kColumnsBlock;
    std::vector<std::size_t>& timeSizes = found.timeSizes;
    std::vector<std::size_t>& voltSizes = found.voltSizes;
    std::vector<std::size_t>& nibbleSizes = found.nibbleSizes;
    timeSizes.resize(times ? blocks : 0);
    voltSizes.resize(volts ? blocks : 0);
    nibbleSizes.resize(volts ? blocks : 0);
    if (!times && !volts)
        return;
    const std::size_t counted = blocks - std::min(firstBlock, blocks);
    const std::size_t share = (counted + threads - 1) / threads;
    onThreads(threads, [&](unsigned t) {
        for (std::size_t k = firstBlock + t * share; k < std::min(blocks, firstBlock + (t + 1) * share);
             ++k) {
            const std::size_t begin = k * kColumnsBlock;
            const std::size_t end = std::min(n, begin + kColumnsBlock);
            if (times) {
                CountBytes count;
                timeBlock(columns.times.data(), begin, end, encoding.timeBase, count);
                timeSizes[k] = count.bytes;
            }
            if (volts) {
                CountBytes count;
                voltBlock(columns.volts.data(), begin, end, encoding.decimals, count);
                voltSizes[k] = count.bytes;
                CountBytes nibbles;
                voltNibbleBlock(columns.volts.data(), begin, end, encoding.decimals, nibbles);
                nibbleSizes[k] = nibbles.bytes;
            }
        }
    });
    // Taken where the whole file, index and padding and all, comes out smaller.
    const auto smaller = [&](const ColumnsEncoding& with) { return with.fileBytes() < encoding.fileBytes(); };
    if (times) {
        ColumnsEncoding with = encoding;
        with.times = Times::steps;
        with.timeBlocks = offsetsOf(timeSizes);
        if (!with.timeBlocks.empty() && smaller(with))
            encoding = std::move(with);
    }
    if (volts) {
        const bool short16 = encoding.volts == Volts::int16;
        ColumnsEncoding best = encoding;
        for (const auto& [form, sizes] :
            { std::pair { short16 ? Volts::steps16 : Volts::steps32, &voltSizes },
                std::pair { short16 ? Volts::nibbles16 : Volts::nibbles32, &nibbleSizes } }) {
            ColumnsEncoding with = encoding;
            with.volts = form;
            with.voltBlocks = offsetsOf(*sizes);
            if (!with.voltBlocks.empty() && with.fileBytes() < best.fileBytes())
                best = std::move(with);
        }
        encoding = std::move(best);
    }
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

namespace {

// What the readings [begin, end) allow, on up to `threads` threads.
StretchPlan planReadings(
    ColumnSpans columns, std::size_t begin, std::size_t end, double base, unsigned threads)
{
    if (end - begin < kReadingsForThreads)
        threads = 1;
    std::vector<StretchPlan> plans(threads);
    const std::size_t stretch = (end - begin + threads - 1) / threads;
    onThreads(threads, [&](unsigned k) {
        const std::size_t from = std::min(end, begin + k * stretch);
        plans[k] = planStretch(columns, from, std::min(end, from + stretch), base);
    });
    return std::accumulate(plans.begin() + 1, plans.end(), plans.front(), joinedPlans);
}

// The plan of `columns` from the first `found.count` readings' findings on, counting the
// blocks from `firstBlock`.
ColumnsEncoding planWith(ColumnsFindings found, const StretchPlan& whole, ColumnSpans columns,
    std::size_t firstBlock, unsigned threads)
{
    ColumnsEncoding encoding;
    encoding.count = std::min(columns.times.size(), columns.volts.size());
    found.secondsFit = whole.secondsFit;
    found.voltsFit = whole.voltsFit;
    found.decimals = whole.decimals;
    found.largestScaled = whole.largestScaled;
    if (whole.secondsFit) {
        encoding.times = ColumnsEncoding::Times::seconds;
        encoding.timeBase = columns.times.front();
    }
    if (whole.voltsFit && whole.largestScaled <= kInt32Most) {
        encoding.volts
            = whole.largestScaled <= 32767 ? ColumnsEncoding::Volts::int16 : ColumnsEncoding::Volts::int32;
        encoding.decimals = whole.decimals;
    }
    planSteps(encoding, found, columns, firstBlock, threads);
    encoding.found = std::make_shared<const ColumnsFindings>(std::move(found));
    return encoding;
}

unsigned threadsFor(unsigned threads)
{
    return threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : threads;
}

} // namespace

ColumnsEncoding planColumns(ColumnSpans columns, unsigned threads)
{
    const std::size_t count = std::min(columns.times.size(), columns.volts.size());
    if (count == 0)
        return {};
    threads = count < kReadingsForThreads ? 1 : threadsFor(threads);
    const StretchPlan whole = planReadings(columns, 0, count, columns.times.front(), threads);
    return planWith({}, whole, columns, 0, threads);
}

ColumnsEncoding planColumnsAfter(const ColumnsEncoding& earlier, ColumnSpans columns, unsigned threads)
{
    const std::size_t count = std::min(columns.times.size(), columns.volts.size());
    const std::size_t from = earlier.count;
    if (!earlier.found || from == 0 || count < from)
        return planColumns(columns, threads);
    const ColumnsFindings& found = *earlier.found;
    const StretchPlan before { found.secondsFit, found.voltsFit, found.decimals, found.largestScaled };
    threads = count - from < kReadingsForThreads ? 1 : threadsFor(threads);
    const StretchPlan whole
        = joinedPlans(before, planReadings(columns, from, count, columns.times.front(), threads));
    // Counts at other decimals, or blocks not counted: nothing of the earlier plan holds.
    const bool timesCounted = !whole.secondsFit || found.timeSizes.size() * kColumnsBlock >= from;
    const bool voltsCounted = !whole.voltsFit || found.voltSizes.size() * kColumnsBlock >= from;
    if (whole.decimals != found.decimals || !timesCounted || !voltsCounted)
        return planColumns(columns, threads);
    return planWith(found, whole, columns, from / kColumnsBlock, threads);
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
        case Times::steps:
            advance(putBlocks(
                encoding.timeBlocks, encoding.timeBytes(), at, to, room, [&](std::size_t k, char* p) {
                    WriteBytes write { p };
                    timeBlock(times, k * kColumnsBlock, std::min(n, (k + 1) * kColumnsBlock), base, write);
                }));
            break;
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
