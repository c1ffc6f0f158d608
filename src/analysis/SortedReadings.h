#pragma once

#include "chart/FastChart.h"

#include <span>

namespace tarnwick {

/// The readings of a chart as the chart draws them: stably sorted by time, those whose time
/// is not a number left out. Views the given columns when they are already so, else holds a
/// sorted copy; the columns must outlive it.
class SortedReadings {
public:
    explicit SortedReadings(const ChartColumns& columns, unsigned threads = 0);
    SortedReadings(const SortedReadings&) = delete;
    SortedReadings& operator=(const SortedReadings&) = delete;

    std::span<const double> times() const { return times_; }
    std::span<const double> volts() const { return volts_; }
    std::size_t size() const { return times_.size(); }

private:
    ChartColumns sorted_;
    std::span<const double> times_;
    std::span<const double> volts_;
};

} // namespace tarnwick
