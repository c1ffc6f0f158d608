// Two loggers' logs on one chart in the real window: opens a generated log through File >
// Open, then compares another of the same size with it through View > Compare with Log...,
// and prints medians of the time from the accepted dialog to the drawn chart of each, and of
// the redraws of the chart of both (wheel zoom, a pan by a tenth of the view, a drag of the
// navigator's window), and of the first alone. Figures only;
// nothing here passes or fails.
//
//   window_compare [runs] [readings]          3 runs of 10M readings by default
#include "BenchLog.h"
#include "ProcessMemory.h"
#include "WindowDriver.h"
#include "platform/BrowserView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tarnwick::bench {
namespace {

// In the page: `steps` pans of a tenth of the view, each timed from the call to the first
// frame after the redraw it made; the median in ms.
constexpr const char* kPans = R"((function (steps) {
  var c = tarnwickChart(), x = c.xAxis[0].getExtremes(), span = (x.max - x.min) / 4, times = [];
  var from = x.min + span, k = 0;
  c.xAxis[0].setExtremes(from, from + span);
  return new Promise(function (done) {
    function step() {
      if (k === steps) {
        times.sort(function (a, b) { return a - b; });
        done(times[Math.floor(times.length / 2)]);
        return;
      }
      var shift = (k % 2 ? -1 : 1) * span / 10, t0 = performance.now();
      k++;
      document.querySelector('#container').addEventListener('chartdraw', function () {
        requestAnimationFrame(function () { times.push(performance.now() - t0); setTimeout(step, 30); });
      }, { once: true });
      var e = c.xAxis[0].getExtremes();
      c.xAxis[0].setExtremes(e.min + shift, e.max + shift);
    }
    setTimeout(step, 100);
  });
})(20))";

// In the page: the navigator's window pressed at its middle and dragged `steps` moves of 4 px
// to the right, each move timed from its event to the first frame after the redraw it made;
// the median in ms. The view is the quarter of the log the pans left it near.
constexpr const char* kNavigatorDrag = R"((function (steps) {
  var box = document.querySelector('.tw-nav-window').getBoundingClientRect(), times = [], k = 0;
  var x = box.left + box.width / 2, y = box.top + box.height / 2;
  function mouse(type, target, at) {
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, clientX: at, clientY: y }));
  }
  mouse('mousedown', document.querySelector('.tw-nav-window'), x);
  return new Promise(function (done) {
    function step() {
      if (k === steps) {
        mouse('mouseup', window, x + 4 * k);
        times.sort(function (a, b) { return a - b; });
        done(times[Math.floor(times.length / 2)]);
        return;
      }
      k++;
      var t0 = performance.now();
      document.querySelector('#container').addEventListener('chartdraw', function () {
        requestAnimationFrame(function () { times.push(performance.now() - t0); setTimeout(step, 30); });
      }, { once: true });
      mouse('mousemove', window, x + 4 * k);
    }
    setTimeout(step, 100);
  });
})(20))";

// Runs one of the timing scripts above in the page and waits for its median.
double medianInPage(BrowserView& view, const char* script)
{
    view.page()->runJavaScript(
        QStringLiteral("window.benchMedian = undefined; (%1).then(function (m) { window.benchMedian = m; })")
            .arg(QString::fromLatin1(script)),
        QWebEngineScript::MainWorld);
    for (int i = 0; i < 200; ++i) {
        const QVariant got
            = evaluateIn(view, QStringLiteral("window.benchMedian"), QWebEngineScript::MainWorld);
        if (got.isValid() && !got.isNull())
            return got.toDouble();
        QTest::qWait(50);
    }
    return 0;
}

int benchmark(int runs, long readings)
{
    MemorySampler sampler;
    QTemporaryDir card;
    const std::string first = card.filePath(QStringLiteral("LOG0001.CSV")).toStdString();
    const std::string second = card.filePath(QStringLiteral("LOG0002.CSV")).toStdString();
    writeLog(first, readings);
    // The other logger's, over the same days.
    writeLog(second, readings, 1);
    std::vector<double> alone, compared, removed, wheels, pans, drags, aloneWheels, alonePans, aloneDrags;
    Window window;
    TForm1& form = *window.form;
    QAction& compare = *form.findChild<QAction*>(QStringLiteral("mnuCompare"));
    QAction& remove = *form.findChild<QAction*>(QStringLiteral("mnuRemoveComparison"));
    // The first Open of a program just started pays for more than the chart: left out.
    openThroughMenu(form, sampler, first, 300000);
    for (int run = 0; run < runs; ++run) {
        settle(form, window.blankPage);
        const Outcome open = openThroughMenu(form, sampler, first, 300000);
        if (open.drawn) {
            aloneWheels.push_back(wheelZoom(*form.WebBrowser1, 20).fromStamp);
            alonePans.push_back(medianInPage(*form.WebBrowser1, kPans));
            aloneDrags.push_back(medianInPage(*form.WebBrowser1, kNavigatorDrag));
            // Back to the whole log, as the Compare finds it after an Open.
            settle(form, window.blankPage);
            openThroughMenu(form, sampler, first, 300000);
        }
        const Outcome both = throughMenu(form, compare, sampler, second, 300000);
        if (!open.drawn || !both.drawn) {
            std::printf("run %d: alone %s, compared %s (%s)\n", run, open.drawn ? "drew" : "did not draw",
                both.drawn ? "drew" : "did not draw", qPrintable(open.error + both.error));
            continue;
        }
        alone.push_back(open.total);
        compared.push_back(both.total);
        const WheelFigures wheel = wheelZoom(*form.WebBrowser1, 20);
        wheels.push_back(wheel.fromStamp);
        pans.push_back(medianInPage(*form.WebBrowser1, kPans));
        drags.push_back(medianInPage(*form.WebBrowser1, kNavigatorDrag));
        QElapsedTimer clock;
        clock.start();
        QSignalSpy drawn(form.WebBrowser1, &BrowserView::chartDrawn);
        remove.trigger();
        if (drawn.wait(300000))
            removed.push_back(static_cast<double>(clock.elapsed()) / 1e3);
    }
    if (alone.empty())
        return 1;
    const double a = median(alone), b = median(compared);
    std::printf("%ld readings a log, %zu good runs of %d; medians\n", readings, alone.size(), runs);
    std::printf("  one log alone      %6.2f s from the accepted Open dialog to drawn\n", a);
    std::printf(
        "  two logs compared  %6.2f s from the accepted Compare dialog to drawn; / alone = %.2f\n", b, b / a);
    std::printf("  Remove Comparison  %6.2f s to the first series alone drawn\n", median(removed));
    std::printf("  redraw, both shown: wheel zoom %.1f ms from the event to the frame after, pan by a tenth "
                "%.1f ms and navigator drag %.1f ms from the call to the frame after\n",
        median(wheels), median(pans), median(drags));
    std::printf("  redraw, one alone:  wheel zoom %.1f ms, pan by a tenth %.1f ms, navigator drag %.1f ms\n",
        median(aloneWheels), median(alonePans), median(aloneDrags));
    return 0;
}

} // namespace
} // namespace tarnwick::bench

int main(int argc, char* argv[])
{
    using namespace tarnwick::bench;
    BenchApplication application(argc, argv);
    const QStringList args = application.application().arguments().mid(1);
    const int runs = args.isEmpty() ? 3 : std::max(1, args[0].toInt());
    const long readings = args.size() > 1 ? args[1].toLong() : 10000000;
    return benchmark(runs, readings);
}
