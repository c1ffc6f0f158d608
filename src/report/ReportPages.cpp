#include "report/ReportPages.h"

#include "analysis/BatteryKind.h"
#include "analysis/ReportColumns.h"
#include "analysis/ReportCsv.h"
#include "report/Verdicts.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <string_view>

namespace tarnwick {

namespace {

constexpr std::string_view kStyle = R"(<style>
@page { size: %PAPER%; margin: 0; }
html, body { margin: 0; padding: 0; }
body { font-family: "DejaVu Sans", "Liberation Sans", sans-serif; font-size: 9.5pt; color: #000; }
.page { box-sizing: border-box; width: %WIDTH%; height: %HEIGHT%; padding: 16mm 15mm 14mm 15mm;
  position: relative; overflow: hidden; page-break-after: always; break-after: page; }
.page:last-child { page-break-after: auto; break-after: auto; }
h1 { font-size: 16pt; margin: 0 0 4mm 0; }
h2 { font-size: 12pt; margin: 5mm 0 2mm 0; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; padding: 0.6mm 1.5mm; border-bottom: 0.2mm solid #ccc; vertical-align: top; }
th { background: #eee; }
.logs td { white-space: nowrap; }
.logs tr:nth-child(even) td { border-bottom: 0; }
.hash { font-family: "DejaVu Sans Mono", monospace; font-size: 8pt; color: #333; }
.rows td { font-size: 8.5pt; white-space: nowrap; }
ul { margin: 0; padding-left: 5mm; }
li { margin: 0.8mm 0; }
.nothing { font-weight: bold; font-size: 11pt; }
.foot { position: absolute; left: 15mm; right: 15mm; bottom: 7mm; font-size: 8pt; color: #444;
  display: flex; justify-content: space-between; border-top: 0.2mm solid #999; padding-top: 1mm; }
iframe { border: 0; width: 100%; height: 470px; }
</style>
)";

std::string replaced(std::string text, std::string_view marker, std::string_view by)
{
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + by.size()))
        text.replace(at, marker.size(), by);
    return text;
}

class Pages {
public:
    Pages(const Report& report, std::size_t count)
        : report_(report)
        , count_(count)
    {
    }
    void begin() { html_ += "<section class=\"page\">\n"; }
    void end()
    {
        ++number_;
        html_ += "<div class=\"foot\"><span>Battery report \u00b7 made " + htmlText(report_.madeOn)
            + "</span><span>Tarnwick " + htmlText(report_.version) + "</span><span>Page "
            + std::to_string(number_) + " of " + std::to_string(count_) + "</span></div>\n</section>\n";
    }
    std::string& html() { return html_; }

private:
    const Report& report_;
    std::size_t count_;
    std::size_t number_ = 0;
    std::string html_;
};

std::size_t pagesFor(std::size_t rows)
{
    return rows == 0 ? 1 : (rows + kReportRowsPerPage - 1) / kReportRowsPerPage;
}

void logsTable(const std::vector<ReportLog>& logs, std::string& html)
{
    html += "<table class=\"logs\"><tr><th>Log</th><th>First reading</th><th>Last "
            "reading</th></tr>\n";
    for (const ReportLog& log : logs)
        html += "<tr><td>" + htmlText(std::filesystem::path(log.path).filename().string()) + "</td><td>"
            + htmlText(log.firstReading.empty() ? "none" : log.firstReading) + "</td><td>"
            + htmlText(log.lastReading.empty() ? "none" : log.lastReading)
            + "</td></tr>\n<tr><td class=\"hash\" colspan=\"3\">SHA-256 " + htmlText(log.sha256)
            + "</td></tr>\n";
    html += "</table>\n";
}

void historySection(const ReportArchiveRange& range, std::string& html)
{
    html += "<h2>What the archive's history says</h2>\n";
    if (range.verdicts.empty())
        html += "<p>Nothing amiss in the archive's days.</p>\n";
    else {
        html += "<ul>\n";
        for (const std::string& line : range.verdicts)
            html += "<li>" + htmlText(line) + "</li>\n";
        html += "</ul>\n";
    }
}

void verdictList(const ReportSeries& series, std::string& html)
{
    if (!series.nothingCharted.empty())
        html += "<p class=\"nothing\">" + htmlText(verdicts(series).front()) + "</p>\n";
    else {
        html += "<ul>\n";
        for (const std::string& line : verdicts(series))
            html += "<li>" + htmlText(line) + "</li>\n";
        html += "</ul>\n";
    }
}

std::string batteryText(const BatteryReport& a)
{
    return "<p><b>Battery:</b> " + htmlText(batteryKindTitle(a.kind)) + ", " + std::to_string(12 * a.scale)
        + " V system</p>\n";
}

std::string archiveText(const ReportArchiveRange& range)
{
    return "<p><b>Archive:</b> " + htmlText(range.folder) + ", the days from " + htmlText(range.from) + " to "
        + htmlText(range.to) + "</p>\n";
}

void firstPage(const Report& report, std::string& html)
{
    html += "<h1>Battery report</h1>\n";
    const std::string span = spanText(report);
    html += "<p><b>Span:</b> " + (span.empty() ? std::string("no readings") : htmlText(span)) + "</p>\n";
    if (const auto& range = report.archiveRange)
        html += archiveText(*range);
    html += batteryText(report.analysis);
    html += "<h2>Logs</h2>\n";
    logsTable(report.logs, html);
    if (const auto& range = report.archiveRange)
        historySection(*range, html);
    html += "<h2>What the battery did</h2>\n";
    verdictList(report, html);
}

// The chart's page: the chart page itself, drawn in a frame.
void chartPage(Pages& pages)
{
    pages.begin();
    pages.html() += "<h2>Chart</h2>\n<iframe id=\"chart\" src=\"" + std::string(kReportChartName)
        + "\" scrolling=\"no\"></iframe>\n";
    pages.end();
}

// The pages of a table of `rows` rows, `fieldsOf(i)` the fields of row i, under `columns`
// (the series' own first `withSeries`).
template<typename FieldsOf>
void tablePages(Pages& pages, const char* title, std::span<const ReportColumn> columns, bool withSeries,
    std::size_t rows, FieldsOf fieldsOf)
{
    const std::size_t count = pagesFor(rows);
    for (std::size_t page = 0; page < count; ++page) {
        pages.begin();
        std::string& html = pages.html();
        html += std::string("<h2>") + title;
        if (count > 1)
            html += " (" + std::to_string(page + 1) + " of " + std::to_string(count) + ")";
        html += "</h2>\n";
        if (rows == 0) {
            html += "<p>None.</p>\n";
        } else {
            html += "<table class=\"rows\"><tr>";
            if (withSeries)
                html += std::string("<th>") + htmlText(kSeriesColumn.csvName) + "</th>";
            for (const ReportColumn& column : columns)
                html += std::string("<th>") + htmlText(column.csvName) + "</th>";
            html += "</tr>\n";
            const std::size_t from = page * kReportRowsPerPage;
            const std::size_t to = std::min(rows, from + kReportRowsPerPage);
            for (std::size_t i = from; i < to; ++i) {
                html += "<tr>";
                for (const std::string& field : fieldsOf(i))
                    html += "<td>" + htmlText(field) + "</td>";
                html += "</tr>\n";
            }
            html += "</table>\n";
        }
        pages.end();
    }
}

// Beside the one-series style: headings within a series, and rows narrow enough for the
// series' column too.
constexpr std::string_view kComparedStyle = R"(<style>
h3 { font-size: 10pt; margin: 3mm 0 1mm 0; }
.rows td { font-size: 7.5pt; }
</style>
)";

// The lines the first pages hold, and those a sentence takes, roughly: one of more than a
// line's letters takes two.
constexpr std::size_t kFirstPageLines = 72;
constexpr std::size_t kLineLetters = 105;

std::size_t linesOf(const std::vector<std::string>& sentences)
{
    std::size_t lines = 0;
    for (const std::string& sentence : sentences)
        lines += 1 + sentence.size() / kLineLetters;
    return lines;
}

// The first pages of a report of series compared: the chart's span and the series, then
// each series with its span, battery, logs and verdicts. A series that does not fit on what
// is left of a page starts the next.
std::vector<std::string> comparedFirstPages(const Report& report)
{
    const std::vector<const ReportSeries*> all = allSeries(report);
    std::vector<std::string> pages(1);
    std::string& head = pages.back();
    head += "<h1>Battery report</h1>\n";
    const std::string span = chartSpanText(report);
    head += "<p><b>Span:</b> " + (span.empty() ? std::string("no readings") : htmlText(span)) + "</p>\n";
    head += "<p><b>Series:</b> " + std::to_string(all.size()) + " on one chart, ";
    for (std::size_t k = 0; k < all.size(); ++k)
        head += (k ? ", " : "") + htmlText(all[k]->name);
    head += "</p>\n";
    std::size_t used = 5;
    if (const auto& range = report.archiveRange) {
        head += archiveText(*range);
        historySection(*range, head);
        used += 4 + linesOf(range->verdicts);
    }
    for (const ReportSeries* series : all) {
        std::string block = "<h2>Series: " + htmlText(series->name) + "</h2>\n";
        const std::string own = spanText(*series);
        block += "<p><b>Span:</b> " + (own.empty() ? std::string("no readings") : htmlText(own)) + "</p>\n";
        block += batteryText(series->analysis);
        logsTable(series->logs, block);
        block += "<h3>What the battery did</h3>\n";
        verdictList(*series, block);
        const std::size_t lines = 7 + 2 * series->logs.size() + linesOf(verdicts(*series));
        if (used > 0 && used + lines > kFirstPageLines) {
            pages.emplace_back();
            used = 0;
        }
        pages.back() += block;
        used += lines;
    }
    return pages;
}

struct SeriesRow {
    const ReportSeries* series;
    std::size_t row;
};

template<typename RowsOf>
std::vector<SeriesRow> rowsOfAll(const std::vector<const ReportSeries*>& all, RowsOf rowsOf)
{
    std::vector<SeriesRow> rows;
    for (const ReportSeries* series : all)
        for (std::size_t i = 0; i < rowsOf(*series); ++i)
            rows.push_back({ series, i });
    return rows;
}

std::vector<std::string> withSeriesName(const ReportSeries& series, std::vector<std::string> fields)
{
    fields.insert(fields.begin(), series.name);
    return fields;
}

// The report of series compared: the first pages, the chart of every series, then the Events
// and Days tables of all, each row's series first, the rows of each series after the first's.
std::string comparedReportPage(const Report& report, std::string head)
{
    const std::vector<const ReportSeries*> all = allSeries(report);
    const bool charted = std::any_of(
        all.begin(), all.end(), [](const ReportSeries* s) { return s->nothingCharted.empty(); });
    const std::vector<std::string> first = comparedFirstPages(report);
    const auto events = rowsOfAll(all, [](const ReportSeries& s) { return s.analysis.events.size(); });
    const auto days = rowsOfAll(all, [](const ReportSeries& s) { return s.analysis.days.size(); });
    const std::size_t count
        = first.size() + (charted ? 1 + pagesFor(events.size()) + pagesFor(days.size()) : 0);
    Pages pages(report, count);
    pages.html() = std::move(head) + std::string(kComparedStyle) + "</head><body>\n";
    for (const std::string& page : first) {
        pages.begin();
        pages.html() += page;
        pages.end();
    }
    if (charted) {
        chartPage(pages);
        tablePages(pages, "Events", kEventColumns, true, events.size(), [&](std::size_t i) {
            const BatteryReport& a = events[i].series->analysis;
            return withSeriesName(*events[i].series, eventFields(a.events[events[i].row], a.thresholds));
        });
        tablePages(pages, "Days", kDayColumns, true, days.size(), [&](std::size_t i) {
            return withSeriesName(*days[i].series, dayFields(days[i].series->analysis.days[days[i].row]));
        });
    }
    pages.html() += "</body></html>\n";
    return std::move(pages.html());
}

} // namespace

std::string htmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    return out;
}

std::string reportPage(const Report& report)
{
    const bool letter = report.paper == Paper::letter;
    std::string style = replaced(std::string(kStyle), "%PAPER%", letter ? "letter" : "A4");
    style = replaced(style, "%WIDTH%", letter ? "215.9mm" : "210mm");
    style = replaced(style, "%HEIGHT%", letter ? "279.4mm" : "297mm");

    const std::string head
        = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Battery report</title>\n" + style;
    if (!report.compared.empty())
        return comparedReportPage(report, head);
    const bool charted = report.nothingCharted.empty();
    const BatteryReport& a = report.analysis;
    const std::size_t count = charted ? 2 + pagesFor(a.events.size()) + pagesFor(a.days.size()) : 1;
    Pages pages(report, count);
    pages.html() = head + "</head><body>\n";
    pages.begin();
    firstPage(report, pages.html());
    pages.end();
    if (charted) {
        chartPage(pages);
        tablePages(pages, "Events", kEventColumns, false, a.events.size(),
            [&](std::size_t i) { return eventFields(a.events[i], a.thresholds); });
        tablePages(pages, "Days", kDayColumns, false, a.days.size(),
            [&](std::size_t i) { return dayFields(a.days[i]); });
    }
    pages.html() += "</body></html>\n";
    return std::move(pages.html());
}

} // namespace tarnwick
