#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// The readings of a chart as two columns of equal length, in the log's order.
struct ChartColumns {
    std::vector<double> times; ///< ms since 1970 UTC, as the page's Date.UTC(...) gives them
    std::vector<double> volts;
};

/// A chart the window's view can show without compiling the page's data literal: the page
/// as written, with its series text swapped for kColumnsReference, and the readings.
struct FastChart {
    std::string page;
    ChartColumns columns;
};

/// What stands for the series text in FastChart::page: an object the chart script resolves
/// by loading, relative to the page, kColumnsName: n little-endian doubles of times followed
/// by n of volts.
inline constexpr std::string_view kColumnsName = "Battery-Volts.columns";
inline constexpr std::string_view kColumnsReference = R"({ "tarnwickColumns": "Battery-Volts.columns" },)";

} // namespace tarnwick
