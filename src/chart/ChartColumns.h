#pragma once

#include <vector>

namespace tarnwick {

/// The readings of a chart as two columns of equal length, in the log's order.
struct ChartColumns {
    std::vector<double> times; ///< ms since 1970 UTC, as the page's Date.UTC(...) gives them
    std::vector<double> volts;
};

} // namespace tarnwick
