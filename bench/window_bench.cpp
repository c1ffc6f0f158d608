// The main window end to end: opens generated logs through File > Open with the open dialog
// answered, and prints medians of the time from the accepted dialog to the drawn chart (split
// into the chart build and the browser's part) and the peak memory of the program and of its
// browser processes: the first Open of a program just started, then warm Opens of the same
// log (and the next day's log over the chart it drew), against the same chart page loaded as written (its
// data literal compiled) and a floor page holding only the data line, all in the same browser view. Figures
// only; nothing here passes or fails.
//
//   window_bench [runs] [readings...]          3 runs of 100k, 1M and 10M readings by default
//   window_bench --opens [runs] [readings...]  the Opens alone, without the literal and floor pages
#include "BenchLog.h"
#include "ProcessMemory.h"
#include "WindowDriver.h"
#include "base/FileIo.h"
#include "chart/ProgramPaths.h"
#include "platform/BrowserView.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::bench {
namespace {

namespace fs = std::filesystem;

// The chart page's data line, as CreateHighChart wrote it.
std::string dataLineOf(const std::string& page)
{
    const std::string text = readWholeFile(page);
    const auto at = text.find("data: [");
    if (at == std::string::npos)
        return {};
    const auto start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
}

// Only the data line, in a function run when the document is ready, as the chart page has it.
void writeFloorPage(const std::string& path, const std::string& dataLine)
{
    OutputFile out(path);
    out.write("<html>\r\n<head><meta charset=\"utf-8\"><title>floor</title></head>\r\n<body>\r\n"
              "<div id=\"container\" style=\"width: 100%; max-width: 1000px; height:420px; margin: "
              "auto;\"></div>\r\n"
              "<script type=\"text/javascript\">\r\n"
              "document.addEventListener('DOMContentLoaded', function() {\r\n"
              "    var series = {\r\n");
    out.write(dataLine);
    out.write("\r\n        lineWidth: 1\r\n    };\r\n"
              "    document.documentElement.dataset.chart = series.data.length ? 'drawn' : 'empty';\r\n"
              "});\r\n</script>\r\n</body>\r\n</html>\r\n");
    out.close();
}

template<typename Get> double medianOf(const std::vector<Outcome>& outcomes, Get get)
{
    std::vector<double> xs;
    for (const Outcome& o : outcomes)
        xs.push_back(get(o));
    return median(xs);
}

int benchmark(int runs, const std::vector<long>& sizes, bool opensOnly)
{
    MemorySampler sampler;
    QTemporaryDir card;
    std::printf("%d runs each; medians\n", runs);
    for (const long readings : sizes) {
        const std::string log = card.filePath(QStringLiteral("LOG%1.CSV").arg(readings)).toStdString();
        writeLog(log, readings);
        // The same readings from the next day on: its chart's page differs in its date.
        const std::string nextLog = card.filePath(QStringLiteral("NEXT%1.CSV").arg(readings)).toStdString();
        writeLog(nextLog, readings, 1);
        // The first Open of a program just started, then the same log again in that window.
        Outcome first;
        std::vector<Outcome> charts, agains, literals, floors;
        WheelFigures wheel;
        double logBytes = static_cast<double>(fs::file_size(log)), pageBytes = 0;
        {
            Window window;
            TForm1& form = *window.form;
            first = openThroughMenu(form, sampler, log, 300000);
            for (int run = 0; run < runs; ++run) {
                settle(form, window.blankPage);
                Outcome chart = openThroughMenu(form, sampler, log, 300000);
                // The next day's log opened over the chart it drew.
                Outcome again = openThroughMenu(form, sampler, nextLog, 300000);
                if (again.drawn)
                    agains.push_back(again);
                const std::string page = chartPagePath(form.programFolder());
                pageBytes = static_cast<double>(fs::file_size(page));
                if (opensOnly) {
                    if (chart.drawn)
                        charts.push_back(chart);
                    continue;
                }
                // The same page as written, its data literal compiled by the browser.
                settle(form, window.blankPage);
                Outcome literal = loadPage(form, sampler, page, 300000);
                const std::string floorPage = jsFolderPath(form.programFolder()) + "/floor.htm";
                writeFloorPage(floorPage, dataLineOf(page));
                settle(form, window.blankPage);
                Outcome floor = loadPage(form, sampler, floorPage, 300000);
                if (!chart.drawn || !literal.drawn || !floor.drawn)
                    std::printf("run %d: the chart %s, the literal page %s, the floor %s (%s)\n", run,
                        chart.drawn ? "drew" : "did not draw", literal.drawn ? "drew" : "did not draw",
                        floor.drawn ? "drew" : "did not draw",
                        qPrintable(chart.error + literal.error + floor.error));
                // The chart's figures stand alone; a literal page too big for the browser has none.
                if (chart.drawn)
                    charts.push_back(chart);
                if (literal.drawn)
                    literals.push_back(literal);
                if (floor.drawn)
                    floors.push_back(floor);
            }
            settle(form, window.blankPage);
            if (!opensOnly && openThroughMenu(form, sampler, log, 300000).drawn)
                wheel = wheelZoom(*form.WebBrowser1, 20);
        }
        if (charts.empty())
            continue;
        const auto m = [&](const std::vector<Outcome>& o, auto get) { return medianOf(o, get); };
        const double build = m(charts, [](const Outcome& o) { return o.build; });
        const double total = m(charts, [](const Outcome& o) { return o.total; });
        const double literalTime = m(literals, [](const Outcome& o) { return o.total; });
        const double floorTime = m(floors, [](const Outcome& o) { return o.total; });
        const double ownPeak = m(charts, [](const Outcome& o) { return o.ownPeak; });
        const double floorOwn = m(floors, [](const Outcome& o) { return o.ownPeak; });
        const double ownGrowth = m(charts, [](const Outcome& o) { return o.ownPeak - o.ownBefore; });
        const double allPss = m(charts, [](const Outcome& o) { return o.peaks.allPss; });
        const double floorAllPss = m(floors, [](const Outcome& o) { return o.peaks.allPss; });
        const double allRss = m(charts, [](const Outcome& o) { return o.peaks.allRss; });
        const double floorAllRss = m(floors, [](const Outcome& o) { return o.peaks.allRss; });
        std::printf("\n%ld readings: log %.1f MB, chart page %.1f MB (%zu good runs)\n", readings,
            logBytes / kMB, pageBytes / kMB, charts.size());
        std::printf(
            "  warm Open      %7.2f s from the accepted dialog to drawn: build %.2f s + browser %.2f s\n",
            total, build, m(charts, [](const Outcome& o) { return o.total - o.build; }));
        if (!agains.empty())
            std::printf(
                "  Open over it   %7.2f s from the accepted dialog to drawn: build %.2f s + browser %.2f s "
                "(the next day's log, this chart shown)\n",
                m(agains, [](const Outcome& o) { return o.total; }),
                m(agains, [](const Outcome& o) { return o.build; }),
                m(agains, [](const Outcome& o) { return o.total - o.build; }));
        std::printf("  first Open     %7.2f s after start (%s); first / warm = %.2f\n", first.total,
            first.drawn ? "drawn"
                        : qPrintable(first.error.isEmpty() ? QStringLiteral("not drawn") : first.error),
            first.total / total);
        if (!literals.empty())
            std::printf("  literal page   %7.2f s for the page as written in the same view; warm Open / "
                        "literal = %.3f\n",
                literalTime, total / literalTime);
        for (const Outcome& o : charts)
            std::printf("  one warm Open  %7.2f s: build %.2f s, columns in %.3f s, drawn mark %.3f s\n",
                o.total, o.build, o.page.columns, o.page.drawn);
        const auto clockLine = [&](const char* what, const std::vector<Outcome>& o) {
            std::printf("  %-14s document %.3f s, ready %.3f s, columns in %.3f s, drawn mark %.3f s, "
                        "chartDrawn %.3f s "
                        "after the navigation\n",
                what, m(o, [](const Outcome& x) { return x.page.start; }),
                m(o, [](const Outcome& x) { return x.page.ready; }),
                m(o, [](const Outcome& x) { return x.page.columns; }),
                m(o, [](const Outcome& x) { return x.page.drawn; }),
                m(o, [](const Outcome& x) { return x.page.signal; }));
            if (!o.empty() && o.front().page.columnsReadings > 0)
                std::printf("  %-14s columns file of %.2f bytes a reading\n", "",
                    o.front().page.columnsBytes / o.front().page.columnsReadings);
        };
        clockLine("  chart page", charts);
        if (!agains.empty())
            clockLine("  over it", agains);
        if (!literals.empty())
            clockLine("  literal page", literals);
        if (floors.empty()) {
            std::fflush(stdout);
            fs::remove(log);
            continue;
        }
        clockLine("  floor page", floors);
        std::printf("  floor          %7.2f s to load the data line alone;  drawn / (build + floor) = %.3f\n",
            floorTime, total / (build + floorTime));
        std::printf("  program RSS    %7.0f MB peak (floor %.0f MB), %.0f MB above its RSS before the Open;  "
                    "peak / (log + page) = %.2f, growth / (log + page) = %.2f\n",
            ownPeak / kMB, floorOwn / kMB, ownGrowth / kMB, ownPeak / (logBytes + pageBytes),
            ownGrowth / (logBytes + pageBytes));
        std::printf("  browser procs  %7.0f MB RSS, %.0f MB PSS peak (floor %.0f MB RSS, %.0f MB PSS)\n",
            m(charts, [](const Outcome& o) { return o.peaks.browserRss; }) / kMB,
            m(charts, [](const Outcome& o) { return o.peaks.browserPss; }) / kMB,
            m(floors, [](const Outcome& o) { return o.peaks.browserRss; }) / kMB,
            m(floors, [](const Outcome& o) { return o.peaks.browserPss; }) / kMB);
        std::printf("  all together   %7.0f MB PSS peak (floor %.0f MB, literal page %.0f MB);  RSS sum %.0f "
                    "MB (floor %.0f "
                    "MB)\n",
            allPss / kMB, floorAllPss / kMB,
            m(literals, [](const Outcome& o) { return o.peaks.allPss; }) / kMB, allRss / kMB,
            floorAllRss / kMB);
        std::printf("  window         longest stall %.2f s, busy cursor while the browser worked: %s\n",
            m(charts, [](const Outcome& o) { return o.longestStall; }),
            std::all_of(charts.begin(), charts.end(), [](const Outcome& o) { return o.busyWhileBrowsing; })
                ? "yes"
                : "no");
        std::printf("  wheel zoom     %.1f ms from the wheel event's time stamp to the next frame after the "
                    "redraw, %.0f ms from the window's sending it (%d of 20 events drew)\n",
            wheel.fromStamp, wheel.fromSend, wheel.events);
        std::fflush(stdout);
        fs::remove(log);
    }
    return 0;
}

} // namespace
} // namespace tarnwick::bench

int main(int argc, char* argv[])
{
    using namespace tarnwick;
    using namespace tarnwick::bench;
    BenchApplication application(argc, argv);

    QStringList args = application.application().arguments().mid(1);
    const bool opensOnly = !args.isEmpty() && args[0] == QLatin1String("--opens");
    if (opensOnly)
        args.removeFirst();
    const int runs = args.isEmpty() ? 3 : args[0].toInt();
    std::vector<long> sizes;
    for (const QString& size : args.mid(1))
        sizes.push_back(size.toLong());
    if (sizes.empty())
        sizes = { 100000, 1000000, 10000000 };
    return benchmark(std::max(runs, 1), sizes, opensOnly);
}
