#pragma once

#include <cstddef>
#include <limits>

namespace tarnwick {

/// One calendar day of readings (by the log's own clock).
struct DaySummary {
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    double day; ///< ms of its midnight
    std::size_t readings = 0;
    double lowest = kNone;
    double lowestAt = kNone; ///< the first reading at the lowest volts
    double highest = kNone;
    double mean = kNone;
    double resting = kNone; ///< the day's last reading after an hour without charge or crank
    double restingAt = kNone;
    double chargePercent = kNone; ///< estimated from `resting`; lead-acid only
};

} // namespace tarnwick
