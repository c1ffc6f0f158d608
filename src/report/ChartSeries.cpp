#include "report/ChartSeries.h"

#include "analysis/BatteryEvent.h"
#include "analysis/ReportCsv.h"
#include "analysis/SortedReadings.h"
#include "chart/ChartTemplate.h"
#include "chart/ColumnsEncoding.h"
#include "chart/ComparedPage.h"
#include "chart/FastChart.h"
#include "report/Report.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarnwick {

namespace {

class SeriesWriter {
public:
    void point(double ms, double volts)
    {
        points_.times.push_back(static_cast<double>(std::llround(ms)));
        points_.volts.push_back(volts);
    }
    ReadingColumns finish() { return std::move(points_); }

private:
    ReadingColumns points_;
};

// The earliest reading of `series`, NaN without any.
double firstTime(const ReportSeries& series)
{
    const auto times = series.readings.times();
    return times.empty() ? std::nan("") : *std::min_element(times.begin(), times.end());
}

} // namespace

std::string reportSeriesText(const Readings& readings, const BatteryReport& analysis, std::size_t columns)
{
    const ReadingColumns points = reportSeriesPoints(readings, analysis, columns);
    std::string text = "[";
    char buffer[64];
    for (std::size_t i = 0; i < points.times.size(); ++i) {
        text += '[';
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, std::llround(points.times[i])).ptr);
        text += ',';
        if (std::isnan(points.volts[i]))
            text += "null";
        else
            text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, points.volts[i]).ptr);
        text += "],";
    }
    if (text.size() > 1)
        text.pop_back();
    text += "],";
    return text;
}

ReadingColumns reportSeriesPoints(
    const Readings& readings, const BatteryReport& analysis, std::size_t columns)
{
    const SortedReadings sorted(readings);
    const auto times = sorted.times();
    const auto volts = sorted.volts();
    std::vector<double> gapMiddles;
    for (const BatteryEvent& e : analysis.events)
        if (eventKindName(e.kind) == "gap")
            gapMiddles.push_back((e.start + e.end) / 2);
    std::sort(gapMiddles.begin(), gapMiddles.end());
    auto nextGap = gapMiddles.begin();

    SeriesWriter series;
    const auto gapsBefore = [&](double ms) {
        for (; nextGap != gapMiddles.end() && *nextGap < ms; ++nextGap)
            series.point(*nextGap, std::nan(""));
    };
    const std::size_t n = times.size();
    if (n <= 2 * columns || columns == 0) {
        for (std::size_t i = 0; i < n; ++i) {
            gapsBefore(times[i]);
            series.point(times[i], volts[i]);
        }
    } else {
        const double first = times.front();
        const double width = (times.back() - first) / static_cast<double>(columns);
        std::size_t i = 0;
        while (i < n) {
            const auto column = std::min(columns - 1, static_cast<std::size_t>((times[i] - first) / width));
            const double columnEnd = first + width * static_cast<double>(column + 1);
            std::size_t end = i + 1;
            while (end < n && (times[end] < columnEnd || column == columns - 1))
                ++end;
            // A gap inside the column splits it, so the line breaks where it does.
            if (nextGap != gapMiddles.end() && *nextGap < times[end - 1])
                end = std::upper_bound(times.begin() + static_cast<std::ptrdiff_t>(i),
                          times.begin() + static_cast<std::ptrdiff_t>(end), *nextGap)
                    - times.begin();
            end = std::max(end, i + 1);
            std::size_t low = i;
            std::size_t high = i;
            for (std::size_t j = i; j < end; ++j) {
                if (volts[j] < volts[low] || std::isnan(volts[low]))
                    low = j;
                if (volts[j] > volts[high] || std::isnan(volts[high]))
                    high = j;
            }
            // At a quarter and three quarters of the stretch, so that the points lie evenly
            // and the chart takes no step between them for a gap of its own.
            gapsBefore(times[i]);
            const double from = times[i];
            const double length = times[end - 1] - from;
            if (end - i == 1) {
                series.point(from, volts[i]);
            } else {
                series.point(from + length / 4, volts[std::min(low, high)]);
                series.point(from + length * 3 / 4, volts[std::max(low, high)]);
            }
            i = end;
        }
    }
    return series.finish();
}

std::string reportChartPage(const std::string& programFolder, const Report& report)
{
    const bool compared = !report.compared.empty();
    // The series compared are loaded beside the page, as the window's chart loads them.
    const std::string series
        = compared ? std::string(kColumnsReference) : reportSeriesText(report.readings, report.analysis);
    double first = firstTime(report);
    for (const ReportSeries& other : report.compared)
        if (std::isnan(first))
            first = firstTime(other);
    const std::string date = std::isnan(first) ? std::string() : logDayText(first);
    const std::vector<std::string> parts = pageParts(readChartTemplate(programFolder), date);
    std::string page = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        page += series;
        page += parts[i];
    }
    if (!compared)
        return page;
    std::vector<std::string> names;
    for (const ReportSeries& other : report.compared)
        names.push_back(other.name);
    return comparedPage(page, report.name, names);
}

std::vector<std::pair<std::string, std::string>> reportColumnsFiles(const Report& report)
{
    std::vector<std::pair<std::string, std::string>> files;
    if (report.compared.empty())
        return files;
    const auto add = [&](std::string name, const ReportSeries& series) {
        const ReadingColumns points = reportSeriesPoints(series.readings, series.analysis);
        const ColumnSpans spans(points.times, points.volts);
        const ColumnsEncoding encoding = planColumns(spans, 1);
        std::string bytes(encoding.fileBytes(), '\0');
        bytes.resize(encodeColumns(encoding, spans, 0, bytes));
        files.emplace_back(std::move(name), std::move(bytes));
    };
    add(std::string(kColumnsName), report);
    for (std::size_t k = 0; k < report.compared.size(); ++k)
        add(comparedColumnsName(k + 1), report.compared[k]);
    return files;
}

} // namespace tarnwick
