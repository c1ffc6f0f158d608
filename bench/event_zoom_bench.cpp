// Choosing a row of the events panel in the real window: opens a generated log through
// File > Open, waits for the panel's lists, then, from the whole log each time, chooses rows
// spread over the list and prints the time from the choice to the chart's draw of the zoomed
// view as the view hears it (the page publishes the span it drew from its draw hook). Figures
// only; nothing here passes or fails.
//
//   event_zoom_bench [readings] [choices]          10M readings, 21 choices by default
#include "BenchLog.h"
#include "ProcessMemory.h"
#include "WindowDriver.h"
#include "app/EventsPanel.h"
#include "app/ReportTableModel.h"
#include "platform/BrowserView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tarnwick::bench {
namespace {

constexpr int kWaitMs = 10000;

// Waits for the chart to have drawn the span (from, to); false after kWaitMs.
bool awaitSpan(QSignalSpy& shown, double from, double to)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs) {
        for (const QList<QVariant>& s : shown) {
            if (std::abs(s[0].toDouble() - from) < 1 && std::abs(s[1].toDouble() - to) < 1)
                return true;
        }
        shown.wait(kWaitMs);
    }
    return false;
}

int benchmark(long readings, int choices)
{
    MemorySampler sampler;
    QTemporaryDir card;
    const std::string log = card.filePath(QStringLiteral("LOG.CSV")).toStdString();
    writeLog(log, readings);
    Window window;
    TForm1& form = *window.form;
    EventsPanel& panel = *form.eventsPanel();
    BrowserView& view = *form.WebBrowser1;
    QSignalSpy analysed(&panel, &EventsPanel::analysed);
    if (!openThroughMenu(form, sampler, log, 600000).drawn || !(analysed.size() || analysed.wait(60000))) {
        std::fprintf(stderr, "the chart or its events did not come\n");
        return 1;
    }
    const int rows = panel.events().rowCount();
    if (rows == 0) {
        std::fprintf(stderr, "the log has no events to choose\n");
        return 1;
    }
    // The whole log's span as the chart drew it first.
    const auto whole = view.shownSpan();
    QSignalSpy chosen(&panel, &EventsPanel::spanChosen);
    std::vector<double> times;
    for (int i = 0; i < choices; ++i) {
        QSignalSpy shown(&view, &BrowserView::spanShown);
        // Back to the whole log; a span already shown is not told again.
        if (view.shownSpan() != whole) {
            view.showSpan(whole.first, whole.second);
            if (!awaitSpan(shown, whole.first, whole.second))
                break;
        }
        QTest::qWait(50);
        shown.clear();
        chosen.clear();
        const int row = static_cast<int>((static_cast<long>(i) * 7919) % rows);
        QElapsedTimer clock;
        clock.start();
        panel.eventsView()->selectRow(row);
        if (chosen.isEmpty())
            break;
        const double from = std::max(whole.first, chosen[0][0].toDouble());
        const double to = std::min(whole.second, chosen[0][1].toDouble());
        // The view keeps a span inside the log, so one at an end may move: any new span counts there.
        const bool inside = from == chosen[0][0].toDouble() && to == chosen[0][1].toDouble();
        const bool drawn = inside ? awaitSpan(shown, from, to) : (shown.size() || shown.wait(kWaitMs));
        if (!drawn)
            break;
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    if (times.empty()) {
        std::fprintf(stderr, "no chosen row was drawn\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "%ld readings, %d events; %zu rows chosen from the whole log\n", readings, rows, times.size());
    std::printf("  row chosen to the zoomed view drawn: median %.1f ms, fastest %.1f ms, slowest %.1f ms\n",
        median(times), times.front(), times.back());
    return 0;
}

} // namespace
} // namespace tarnwick::bench

int main(int argc, char* argv[])
{
    using namespace tarnwick::bench;
    BenchApplication application(argc, argv);
    const long readings = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    const int choices = argc > 2 ? std::atoi(argv[2]) : 21;
    return benchmark(readings, choices);
}
