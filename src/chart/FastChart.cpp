#include "chart/FastChart.h"

#include "chart/ChartTemplate.h"

#include <atomic>

namespace tarnwick {

std::shared_ptr<const FastChart> makeFastChart(
    FastChart made, unsigned threads, const ColumnsEncoding* earlier)
{
    static std::atomic<std::uint64_t> lastId = 0;
    auto chart = std::make_shared<FastChart>(std::move(made));
    chart->id = ++lastId;
    chart->encoding = earlier ? planColumnsAfter(*earlier, chart->columns, threads)
                              : planColumns(chart->columns, threads);
    return chart;
}

bool samePageButDate(const FastChart& shown, const FastChart& next)
{
    if (shown.date.empty() || next.date.empty())
        return shown.page == next.page;
    // Left to right, as the page's split and join do it.
    return replaceAll(shown.page, shown.date, next.date) == next.page;
}

} // namespace tarnwick
