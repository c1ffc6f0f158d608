#include "analysis/SortedReadings.h"

#include "analysis/ParallelParts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarnwick {

namespace {

bool inChartOrder(std::span<const double> times, unsigned threads)
{
    const std::size_t n = times.size();
    std::atomic<bool> ordered = true;
    forEachPart(n, partsFor(n, threads), [&](unsigned, std::size_t begin, std::size_t end) {
        bool fine = true;
        for (std::size_t i = begin; i < end; ++i) {
            // Also false for a time that is not a number.
            fine &= std::isfinite(times[i]) && (i == 0 || times[i - 1] <= times[i]);
        }
        if (!fine)
            ordered = false;
    });
    return ordered;
}

// Readings in a few runs each in time order, as logs that overlap after an Add come: merged
// straight into the sorted columns, with no order of a year's readings beside them. An
// equal time is taken from the earlier run first, as a stable sort takes it.
constexpr std::size_t kMergedRuns = 8;

struct Run {
    std::size_t at, end;
};

// The runs of finite times in order, or none when there are more than kMergedRuns.
std::vector<Run> runsInOrder(std::span<const double> times)
{
    std::vector<Run> runs;
    double last = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (!std::isfinite(times[i]))
            continue;
        if (runs.empty() || times[i] < last) {
            if (runs.size() == kMergedRuns)
                return {};
            if (!runs.empty())
                runs.back().end = i;
            runs.push_back({ i, times.size() });
        }
        last = times[i];
    }
    return runs;
}

void mergeRuns(std::vector<Run> runs, std::span<const double> times, std::span<const double> volts,
    ReadingColumns& sorted)
{
    const auto skipNotNumbers = [&](Run& run) {
        while (run.at < run.end && !std::isfinite(times[run.at]))
            ++run.at;
    };
    std::size_t count = 0;
    for (std::size_t i = 0; i < times.size(); ++i)
        count += std::isfinite(times[i]);
    sorted.times.reserve(count);
    sorted.volts.reserve(count);
    while (true) {
        Run* next = nullptr;
        for (Run& run : runs) {
            if (run.at < run.end && (!next || times[run.at] < times[next->at]))
                next = &run;
        }
        if (!next)
            break;
        sorted.times.push_back(times[next->at]);
        sorted.volts.push_back(volts[next->at]);
        ++next->at;
        skipNotNumbers(*next);
    }
}

// The positions of the finite times, stably in time order.
template<typename Index> std::vector<Index> timeOrder(std::span<const double> times)
{
    std::vector<Index> order;
    order.reserve(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (std::isfinite(times[i]))
            order.push_back(static_cast<Index>(i));
    }
    std::stable_sort(order.begin(), order.end(), [&](Index a, Index b) { return times[a] < times[b]; });
    return order;
}

template<typename Index>
void copyInOrder(const std::vector<Index>& order, std::span<const double> times,
    std::span<const double> volts, ReadingColumns& sorted)
{
    sorted.times.reserve(order.size());
    sorted.volts.reserve(order.size());
    for (const Index i : order) {
        sorted.times.push_back(times[i]);
        sorted.volts.push_back(volts[i]);
    }
}

} // namespace

SortedReadings::SortedReadings(const Readings& readings, unsigned threads)
{
    const std::span<const double> times = readings.times();
    const std::span<const double> volts = readings.volts();
    if (inChartOrder(times, threads)) {
        viewed_ = readings.owner();
        times_ = times;
        volts_ = volts;
        return;
    }
    if (std::vector<Run> runs = runsInOrder(times); !runs.empty())
        mergeRuns(std::move(runs), times, volts, sorted_);
    else if (times.size() <= std::numeric_limits<std::uint32_t>::max())
        copyInOrder(timeOrder<std::uint32_t>(times), times, volts, sorted_);
    else
        copyInOrder(timeOrder<std::size_t>(times), times, volts, sorted_);
    times_ = sorted_.times;
    volts_ = sorted_.volts;
}

} // namespace tarnwick
