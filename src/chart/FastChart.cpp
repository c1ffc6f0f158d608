#include "chart/FastChart.h"

#include "base/LargeMemory.h"
#include "chart/ChartTemplate.h"

#include <algorithm>
#include <atomic>

namespace tarnwick {

std::shared_ptr<const FastChart> makeFastChart(FastChart made, unsigned threads)
{
    // A year's columns fill hundreds of megabytes; whoever lets go of the chart last, often
    // the window's thread, need not wait while they are given back.
    constexpr std::size_t kReleasedInBackground = std::size_t { 1 } << 20;
    std::shared_ptr<FastChart> chart(new FastChart, [](FastChart* c) {
        if (c->columns.times.size() < kReleasedInBackground)
            delete c;
        else
            releaseInBackground([c] {
                // A slice at a time first: unmapping it all at once would hold up every page
                // fault of the program's other threads, the window's among them.
                constexpr std::size_t kSlice = std::size_t { 16 } << 20;
                for (const std::vector<double>* column : { &c->columns.times, &c->columns.volts }) {
                    const auto* bytes = reinterpret_cast<const char*>(column->data());
                    const std::size_t size = column->size() * sizeof(double);
                    for (std::size_t at = 0; at < size; at += kSlice)
                        releasePages(bytes + at, std::min(kSlice, size - at));
                }
                delete c;
            });
    });
    static std::atomic<std::uint64_t> lastId = 0;
    *chart = std::move(made);
    chart->id = ++lastId;
    chart->encoding = planColumns(chart->columns, threads);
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
