#include "chart/ColumnBlocks.h"
#include "chart/ColumnsEncoding.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick {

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

// The times in steps that the file's first request holds are kept beside the plan, so that
// they are not encoded again from every reading, as long as they are no larger than this.
constexpr std::size_t kKeptTimeBytes = std::size_t { 1 } << 20;

// Counts bytes, keeping them while there are few.
struct KeepBytes {
    std::size_t bytes = 0;
    std::string kept;
    void operator()(unsigned char byte)
    {
        if (++bytes <= kKeptTimeBytes)
            kept.push_back(static_cast<char>(byte));
    }
};

// The times in steps of every block: those before `firstBlock` as `found` kept them, the
// rest as the threads kept them; empty where any are missing or all are too many.
std::string keptTimeSteps(
    const ColumnsFindings& found, std::size_t firstBlock, const std::vector<KeepBytes>& kept)
{
    const std::size_t before = std::accumulate(found.timeSizes.begin(),
        found.timeSizes.begin() + static_cast<std::ptrdiff_t>(firstBlock), std::size_t { 0 });
    const std::size_t total
        = std::accumulate(found.timeSizes.begin(), found.timeSizes.end(), std::size_t { 0 });
    if (total > kKeptTimeBytes || found.timeSteps.size() < before)
        return {};
    std::string steps = found.timeSteps.substr(0, before);
    for (const KeepBytes& k : kept)
        steps += k.kept;
    return steps.size() == total ? steps : std::string();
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
    // Each thread's blocks follow one another: their times in steps, kept while small.
    std::vector<KeepBytes> kept(threads);
    onThreads(threads, [&](unsigned t) {
        for (std::size_t k = firstBlock + t * share; k < std::min(blocks, firstBlock + (t + 1) * share);
             ++k) {
            const std::size_t begin = k * kColumnsBlock;
            const std::size_t end = std::min(n, begin + kColumnsBlock);
            if (times) {
                const std::size_t before = kept[t].bytes;
                timeBlock(columns.times.data(), begin, end, encoding.timeBase, kept[t]);
                timeSizes[k] = kept[t].bytes - before;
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
    found.timeSteps = keptTimeSteps(found, firstBlock, kept);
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

} // namespace tarnwick
