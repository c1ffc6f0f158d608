#pragma once

#include "analysis/Thresholds.h"

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace tarnwick {

/// What the pass over the readings knows as it comes to reading `index`, the first of a day,
/// where the hour before is quiet enough that nothing else is open: where the stretch since
/// the last gap began, when the battery last charged, and the 30 s bucket a crank at the
/// day's first reading would fall from.
struct ScanStart {
    static constexpr double kNever = -std::numeric_limits<double>::infinity();

    std::size_t index = 0;
    std::size_t stretchStart = 0;
    double stretchStartTime = 0;
    double restSince = kNever;
    double bucketEnd = kNever;
    double bucketMax = kNever;
};

/// Where a pass over the sorted readings may be cut into about `parts` parts run apart: the
/// start, then the first reading of a day whose last reading before lies between the low and
/// the charge threshold, after an hour and more in which the volts stay within less than a
/// crank's drop. No spell, engine start or day is open there, so each part's events and days
/// are exactly what one pass finds in it. Fewer parts where such days are rare.
std::vector<ScanStart> scanStarts(std::span<const double> times, std::span<const double> volts,
    const Thresholds& thresholds, double gapMs, unsigned parts);

} // namespace tarnwick
