#pragma once

#include "chart/ColumnsEncoding.h"
#include "chart/SharedColumns.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

/// A chart the window's view can show without compiling the page's data literal: the page
/// as written, with its series text swapped for kColumnsReference, and the readings.
struct FastChart {
    std::string page;
    /// The first reading's date, as the page's title names it; empty where it names none.
    std::string date;
    /// The readings, in storage shared with the charts grown from this one.
    SharedColumns columns;
    ColumnsEncoding encoding; ///< how the columns file carries `columns`
    std::uint64_t id = 0; ///< this chart's own, never 0
    /// The id of the chart whose columns begin this one's (the readings added after them), or 0.
    std::uint64_t grewFrom = 0;
};

/// The fast chart `chart` (its page, date, columns and grewFrom), its encoding planned on
/// `threads` (0: one a core), with an id of its own. With `earlier`, the plan of the readings
/// its columns begin with, only the readings after those are planned.
std::shared_ptr<const FastChart> makeFastChart(
    FastChart chart, unsigned threads = 0, const ColumnsEncoding* earlier = nullptr);

/// Whether `next`'s page is `shown`'s page with `shown`'s date replaced by `next`'s
/// wherever it stands: what the page's script says then differs in that date alone.
bool samePageButDate(const FastChart& shown, const FastChart& next);

/// What stands for the series text in FastChart::page: an object the chart script resolves
/// by loading, relative to the page, kColumnsName, the columns file ColumnsEncoding describes.
inline constexpr std::string_view kColumnsName = "Battery-Volts.columns";
inline constexpr std::string_view kColumnsReference = R"({ "tarnwickColumns": "Battery-Volts.columns" },)";

} // namespace tarnwick
