#pragma once

#include <span>

namespace tarnwick {

/// The log's usual interval: the lower median of the positive differences between
/// successive `times` (sorted), in ms; 0 with fewer than two distinct times.
double usualInterval(std::span<const double> times, unsigned threads = 0);

/// Successive readings further apart than this have a gap between them: ten usual
/// intervals, at least a minute. Infinite for a usual interval of 0 (no gaps).
double gapThreshold(double usualIntervalMs);

} // namespace tarnwick
