#include "analysis/UsualInterval.h"

#include "analysis/ParallelParts.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarnwick {

namespace {

// A positive double's bits order as its value does: the top 16 (exponent and four
// mantissa bits) sort differences into bins without comparing them.
constexpr int kBinShift = 48;
constexpr std::size_t kBins = std::size_t { 1 } << 15;

std::size_t binOf(double step)
{
    return static_cast<std::size_t>(std::bit_cast<std::uint64_t>(step) >> kBinShift);
}

} // namespace

double usualInterval(std::span<const double> times, unsigned threads)
{
    const std::size_t n = times.size();
    if (n < 2)
        return 0;
    const unsigned parts = partsFor(n, threads);
    std::vector<std::vector<std::uint64_t>> counts(parts, std::vector<std::uint64_t>(kBins));
    forEachPart(n - 1, parts, [&](unsigned part, std::size_t begin, std::size_t end) {
        std::uint64_t* bins = counts[part].data();
        // A logger's steps are mostly one value: counted as runs, not one by one.
        std::size_t runBin = 0;
        std::uint64_t run = 0;
        for (std::size_t i = begin + 1; i <= end; ++i) {
            const double step = times[i] - times[i - 1];
            if (!(step > 0))
                continue;
            const std::size_t bin = binOf(step);
            if (bin != runBin) {
                bins[runBin] += run;
                runBin = bin;
                run = 0;
            }
            ++run;
        }
        bins[runBin] += run;
    });
    std::uint64_t steps = 0;
    for (std::size_t bin = 0; bin < kBins; ++bin) {
        for (unsigned part = 1; part < parts; ++part)
            counts[0][bin] += counts[part][bin];
        steps += counts[0][bin];
    }
    if (steps == 0)
        return 0;

    // The bin holding the lower median, then the median among that bin's steps.
    std::uint64_t rank = (steps - 1) / 2;
    std::size_t bin = 0;
    while (rank >= counts[0][bin])
        rank -= counts[0][bin++];
    struct Spread {
        double least = std::numeric_limits<double>::infinity();
        double most = 0;
    };
    std::vector<Spread> spreads(parts);
    forEachPart(n - 1, parts, [&](unsigned part, std::size_t begin, std::size_t end) {
        Spread spread;
        for (std::size_t i = begin + 1; i <= end; ++i) {
            const double step = times[i] - times[i - 1];
            if (step > 0 && binOf(step) == bin) {
                spread.least = std::min(spread.least, step);
                spread.most = std::max(spread.most, step);
            }
        }
        spreads[part] = spread;
    });
    Spread all;
    for (const Spread& spread : spreads) {
        all.least = std::min(all.least, spread.least);
        all.most = std::max(all.most, spread.most);
    }
    // The usual case: a logger's steps are all one value.
    if (all.least == all.most)
        return all.least;
    std::vector<double> inBin;
    inBin.reserve(counts[0][bin]);
    for (std::size_t i = 1; i < n; ++i) {
        const double step = times[i] - times[i - 1];
        if (step > 0 && binOf(step) == bin)
            inBin.push_back(step);
    }
    std::nth_element(inBin.begin(), inBin.begin() + static_cast<std::ptrdiff_t>(rank), inBin.end());
    return inBin[rank];
}

double gapThreshold(double usualIntervalMs)
{
    if (usualIntervalMs <= 0)
        return std::numeric_limits<double>::infinity();
    return std::max(10 * usualIntervalMs, 60'000.0);
}

} // namespace tarnwick
