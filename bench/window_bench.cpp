// The main window end to end: opens generated logs through File > Open with the open dialog
// answered, and prints medians of the time from the accepted dialog to the drawn chart (split
// into the chart build and the browser's part) and the peak memory of the program and of its
// browser processes: the first Open of a program just started, then warm Opens of the same
// log, against the same chart page loaded as written (its data literal compiled) and a floor
// page holding only the data line, all in the same browser view. Figures only; nothing here
// passes or fails.
//
//   window_bench [runs] [readings...]          the benchmark (3 runs of 100k, 1M and 10M)
//   window_bench --open LOG [--open LOG...] [--picture PNG]
//                                              Opens of each LOG in turn: outcome, times,
//                                              memory; then a picture of the whole window
//   window_bench --write-log READINGS PATH     writes a generated log
#include "ModalDriver.h"
#include "QtTestSupport.h"
#include "app/Unit1.h"
#include "base/FileIo.h"
#include "chart/ProgramPaths.h"
#include "platform/BrowserView.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tarnwick::TForm1;
using namespace tarnwick::testing;

constexpr double kMB = 1024.0 * 1024.0;
constexpr int kSampleMs = 50;

// ---- Memory of this process and of its browser processes (Linux /proc) ----

// A "Name:  123 kB" field of a /proc file, in bytes; 0 when missing.
double procField(const std::string& file, const char* name)
{
    std::ifstream in(file);
    const std::string prefix = std::string(name) + ":";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) * 1024;
    }
    return 0;
}

void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double ownPeakRss()
{
    return procField("/proc/self/status", "VmHWM");
}

double ownRss()
{
    return procField("/proc/self/status", "VmRSS");
}

// The resident pages of a process from its statm, in bytes.
double statmRss(const std::string& file)
{
    std::ifstream in(file);
    double size = 0, resident = 0;
    in >> size >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Every descendant of this process whose command is Qt WebEngine's helper.
std::vector<int> browserProcesses()
{
    std::map<int, int> parentOf;
    std::map<int, std::string> commandOf;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const int pid = std::atoi(entry->d_name);
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text;
            std::getline(stat, text);
            const auto open = text.find('('), close = text.rfind(')');
            if (open == std::string::npos || close == std::string::npos)
                continue;
            int parent = 0;
            char state = 0;
            if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2) {
                parentOf[pid] = parent;
                commandOf[pid] = text.substr(open + 1, close - open - 1);
            }
        }
        closedir(proc);
    }
    const int self = ::getpid();
    std::vector<int> found;
    for (const auto& [pid, parent] : parentOf) {
        bool below = false;
        for (int p = parent, hops = 0; p > 1 && hops < 16; p = parentOf.count(p) ? parentOf[p] : 0, ++hops) {
            if (p == self) {
                below = true;
                break;
            }
        }
        if (below && commandOf[pid].rfind("QtWebEngine", 0) == 0)
            found.push_back(pid);
    }
    return found;
}

struct MemoryPeaks {
    double browserRss = 0; ///< sum over the browser processes
    double browserPss = 0; ///< sampled every ~0.2 s
    double allPss = 0; ///< this process and the browser processes at one moment (every ~0.2 s)
    double allRss = 0;
};

// Samples the browser processes every 50 ms on its own thread, so a busy GUI thread
// (the chart build) is sampled too.
class MemorySampler {
public:
    MemorySampler()
        : thread_([this] { run(); })
    {
    }
    ~MemorySampler()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    /// Forgets the peaks so far (and the program's own peak RSS with them).
    void reset()
    {
        std::lock_guard lock(mutex_);
        peaks_ = {};
        sample_ = 0;
        resetPeakRss();
    }
    MemoryPeaks peaks()
    {
        std::lock_guard lock(mutex_);
        return peaks_;
    }

private:
    void run()
    {
        // RSS comes cheap from statm; PSS walks the page tables of the process, which a
        // renderer of several GB feels, so it is read only every fourth sample.
        std::unique_lock lock(mutex_);
        while (!stop_) {
            const bool withPss = sample_++ % 4 == 0;
            lock.unlock();
            MemoryPeaks now;
            for (const int pid : browserProcesses()) {
                const std::string base = "/proc/" + std::to_string(pid);
                now.browserRss += statmRss(base + "/statm");
                if (withPss)
                    now.browserPss += procField(base + "/smaps_rollup", "Pss");
            }
            now.allRss = now.browserRss + statmRss("/proc/self/statm");
            if (withPss)
                now.allPss = now.browserPss + procField("/proc/self/smaps_rollup", "Pss");
            lock.lock();
            peaks_.browserRss = std::max(peaks_.browserRss, now.browserRss);
            peaks_.browserPss = std::max(peaks_.browserPss, now.browserPss);
            peaks_.allPss = std::max(peaks_.allPss, now.allPss);
            peaks_.allRss = std::max(peaks_.allRss, now.allRss);
            wake_.wait_for(lock, std::chrono::milliseconds(kSampleMs));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    long sample_ = 0;
    MemoryPeaks peaks_;
    std::thread thread_;
};

// ---- Logs and the floor page ----

// One reading a second from 21/02/2020 00:00:00: a slow daily swing between about 12.2 and
// 13.4 volts, a load dip now and then, and a little noise in the last digit.
void writeLog(const fs::path& path, long readings)
{
    tarnwick::OutputFile out(path.string());
    out.write("Date Time,Volts\r\n");
    static constexpr int kDaysIn[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    int day = 21, month = 2, year = 2020;
    char line[64];
    std::uint32_t noise = 12345;
    for (long i = 0; i < readings; ++i) {
        const long second = i % 86400;
        if (i > 0 && second == 0 && ++day > kDaysIn[month - 1]) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        noise = noise * 1103515245u + 12345u;
        const long swing = second < 43200 ? second : 86400 - second;
        const long centivolts = 1220 + swing * 120 / 43200 - ((i % 7200) < 90 ? 35 : 0) + (noise >> 16) % 3;
        const int size
            = std::snprintf(line, sizeof line, "%02d/%02d/%04d %02ld:%02ld:%02ld,%ld.%02ld\r\n", day, month,
                year, second / 3600, second / 60 % 60, second % 60, centivolts / 100, centivolts % 100);
        out.write(line, static_cast<std::size_t>(size));
    }
    out.close();
}

// The chart page's data line, as CreateHighChart wrote it.
std::string dataLineOf(const std::string& page)
{
    const std::string text = tarnwick::readWholeFile(page);
    const auto at = text.find("data: [");
    if (at == std::string::npos)
        return {};
    const auto start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
}

// Only the data line, in a function run when the document is ready, as the chart page has it.
void writeFloorPage(const std::string& path, const std::string& dataLine)
{
    tarnwick::OutputFile out(path);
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

double median(std::vector<double> xs);

// ---- Driving the window ----

// Runs in every page before its own scripts, in a world of its own: wall-clock times (ms) of
// the document's start, of DOMContentLoaded and of the page's "drawn" mark.
constexpr int kBenchWorld = QWebEngineScript::UserWorld + 7;
const char* const kPageClock = R"((function () {
  var b = (window.benchClock = { start: Date.now(), ready: 0, drawn: 0, columns: 0 });
  // When the chart script had the columns, on the same clock as the others.
  b.columnsAt = function () {
    var e = performance.getEntriesByName('tarnwick-columns')[0];
    return e ? performance.timeOrigin + e.startTime : 0;
  };
  document.addEventListener('DOMContentLoaded', function () { b.ready = Date.now(); }, true);
  // Wheel event to the first frame after the chart's redraw for it: [from the event's time
  // stamp, from the window's sending it (wall clock, ms)].
  b.wheel = [];
  window.addEventListener('wheel', function (e) { b.wheelAt = e.timeStamp; }, true);
  document.addEventListener('chartdraw', function () {
    if (!b.wheelAt) return;
    var from = b.wheelAt;
    b.wheelAt = 0;
    requestAnimationFrame(function () {
      b.wheel.push([performance.now() - from, performance.timeOrigin + performance.now()]);
    });
  }, true);
  new MutationObserver(function () {
    if (!b.drawn && document.documentElement.dataset.chart) b.drawn = Date.now();
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-chart'] });
})();)";

void installPageClock(tarnwick::BrowserView& view)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("bench-clock"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(kBenchWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromLatin1(kPageClock));
    view.page()->scripts().insert(script);
}

/// Where the browser's part went, in seconds from the navigation.
struct PageClock {
    double start = 0; ///< the document began (the page file reached the renderer)
    double ready = 0; ///< DOMContentLoaded: the whole page parsed and its scripts run
    double columns = 0; ///< the columns file had arrived (0: the page has none)
    double drawn = 0; ///< the page marked its chart drawn
    double signal = 0; ///< the view's chartDrawn reached the window
    qint64 renderer = 0; ///< the page process that drew it
};

qint64 wallMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QVariant evaluateIn(tarnwick::BrowserView& view, const QString& script, quint32 world)
{
    QVariant answer;
    bool answered = false;
    view.page()->runJavaScript(script, world, [&](const QVariant& v) {
        answer = v;
        answered = true;
    });
    QDeadlineTimer deadline(5000);
    while (!answered && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return answer;
}

/// Wheel zoom in the drawn chart: medians of the time from a wheel event to the next frame
/// after the redraw, from the event's time stamp and from the window's sending it.
struct WheelFigures {
    double fromStamp = 0;
    double fromSend = 0;
    int events = 0;
};

WheelFigures wheelZoom(tarnwick::BrowserView& view, int events)
{
    WheelFigures figures;
    const QVariantMap rect = evaluateIn(
        view, QStringLiteral("$('#container').highcharts().plotRect()"), QWebEngineScript::MainWorld)
                                 .toMap();
    QWidget* surface = view.focusProxy() ? view.focusProxy() : &view;
    const QPointF at(
        rect.value(QStringLiteral("left")).toDouble() + rect.value(QStringLiteral("width")).toDouble() / 2,
        rect.value(QStringLiteral("top")).toDouble() + rect.value(QStringLiteral("height")).toDouble() / 2);
    const QPointF local = at * view.zoomFactor();
    QTest::mouseMove(surface, local.toPoint());
    QTest::qWait(100);
    evaluateIn(view, QStringLiteral("benchClock.wheel = []"), kBenchWorld);
    std::vector<double> sent;
    for (int i = 0; i < events; ++i) {
        // Zoom in, then out, so the view stays near the whole log.
        const int delta = i % 2 ? -120 : 120;
        QWheelEvent wheel(local, surface->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        sent.push_back(static_cast<double>(wallMs()));
        QCoreApplication::sendEvent(surface, &wheel);
        QTest::qWait(120);
    }
    const QVariantList got = evaluateIn(view, QStringLiteral("benchClock.wheel"), kBenchWorld).toList();
    std::vector<double> stamp, send;
    for (qsizetype i = 0; i < got.size(); ++i) {
        const QVariantList pair = got[i].toList();
        stamp.push_back(pair.value(0).toDouble());
        if (i < static_cast<qsizetype>(sent.size()))
            send.push_back(pair.value(1).toDouble() - sent[static_cast<std::size_t>(i)]);
    }
    figures.events = static_cast<int>(got.size());
    figures.fromStamp = median(stamp);
    figures.fromSend = median(send);
    return figures;
}

PageClock readPageClock(tarnwick::BrowserView& view, qint64 navigatedMs, qint64 signalMs)
{
    PageClock clock;
    QVariant answer;
    bool answered = false;
    view.page()->runJavaScript(
        QStringLiteral("window.benchClock ? [benchClock.start, benchClock.ready, benchClock.drawn, "
                       "benchClock.columnsAt()] : []"),
        kBenchWorld, [&](const QVariant& v) {
            answer = v;
            answered = true;
        });
    QDeadlineTimer deadline(5000);
    while (!answered && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QVariantList times = answer.toList();
    const auto since
        = [&](const QVariant& t) { return (t.toDouble() - static_cast<double>(navigatedMs)) / 1e3; };
    if (times.size() == 4) {
        clock.start = since(times[0]);
        clock.ready = since(times[1]);
        clock.drawn = since(times[2]);
        clock.columns = times[3].toDouble() > 0 ? since(times[3]) : 0;
    }
    clock.renderer = view.page()->renderProcessPid();
    clock.signal = static_cast<double>(signalMs - navigatedMs) / 1e3;
    return clock;
}

double secondsSince(const QElapsedTimer& clock, qint64 ns)
{
    return static_cast<double>(clock.nsecsElapsed() - ns) / 1e9;
}

/// How the chart of one Open or one page load ended.
struct Outcome {
    bool drawn = false;
    QString error; ///< the text of an error box that showed, if any
    double build = 0; ///< accepted dialog to the end of the handler (the chart build)
    double total = 0; ///< accepted dialog (or navigation) to drawn or failure
    double longestStall = 0; ///< longest time the window did not run its events
    bool busyAfterStall = false; ///< the busy cursor was up right after that stall
    bool busyWhileBrowsing = false; ///< the busy cursor was up while the browser worked
    bool idleAtEnd = false; ///< no busy cursor once the chart was drawn or failed
    PageClock page; ///< from the handler's end (or the navigation) on
    MemoryPeaks peaks;
    double ownPeak = 0;
    double ownBefore = 0; ///< the program's RSS when the measurement began
};

// Watches the window from its construction on: how long it went without running its events
// (and whether the busy cursor was up right after), the busy cursor while the browser works,
// and any error box, which it records and answers with OK.
class WindowWatch {
public:
    WindowWatch(const QElapsedTimer& clock, Outcome& outcome)
        : clock_(clock)
        , outcome_(outcome)
        , lastTick_(clock.nsecsElapsed())
    {
        QObject::connect(&ticks_, &QTimer::timeout, [this] { tick(); });
        ticks_.start(kSampleMs);
    }
    /// From now on the browser has the page.
    void browsing() { browsing_ = true; }
    /// Runs when an error box was answered.
    std::function<void()> onError;

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        const double gap = static_cast<double>(now - lastTick_) / 1e9;
        lastTick_ = now;
        if (gap > outcome_.longestStall) {
            outcome_.longestStall = gap;
            outcome_.busyAfterStall = QApplication::overrideCursor() != nullptr;
        }
        if (browsing_ && QApplication::overrideCursor())
            outcome_.busyWhileBrowsing = true;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            outcome_.error = box->text();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
            if (onError)
                onError();
        }
    }

    const QElapsedTimer& clock_;
    Outcome& outcome_;
    qint64 lastTick_;
    bool browsing_ = false;
    QTimer ticks_;
};

// Runs events until the chart is drawn, an error box showed, or the time is up.
void waitForOutcome(TForm1& form, WindowWatch& watch, const QElapsedTimer& clock, qint64 from, int timeoutMs,
    Outcome& outcome)
{
    QEventLoop loop;
    watch.browsing();
    watch.onError = [&loop] { loop.quit(); };
    const qint64 navigated = wallMs();
    qint64 signalled = 0;
    QObject::connect(form.WebBrowser1, &tarnwick::BrowserView::chartDrawn, &loop, [&] {
        signalled = wallMs();
        outcome.drawn = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    watch.onError = nullptr;
    outcome.total = secondsSince(clock, from);
    if (outcome.drawn)
        outcome.page = readPageClock(*form.WebBrowser1, navigated, signalled);
    // The busy cursor goes in the same turn of events that ended the wait.
    QCoreApplication::processEvents();
    outcome.idleAtEnd = QApplication::overrideCursor() == nullptr;
}

// File > Open with the dialog answered `log`, up to the drawn chart or an error box.
Outcome openThroughMenu(TForm1& form, MemorySampler& sampler, const std::string& log, int timeoutMs)
{
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    qint64 accepted = 0;
    auto handled = whenModal<QFileDialog>([&](QFileDialog& dialog) {
        sampler.reset();
        outcome.ownBefore = ownRss();
        accepted = clock.nsecsElapsed();
        typeAndAccept(dialog, QString::fromStdString(log));
    });
    // Also the error box of a failed build, which shows inside the handler.
    WindowWatch watch(clock, outcome);
    form.mnuOpen->trigger();
    if (!*handled) {
        outcome.error = QStringLiteral("the open dialog never showed");
        return outcome;
    }
    outcome.build = secondsSince(clock, accepted);
    if (outcome.error.isEmpty())
        waitForOutcome(form, watch, clock, accepted, timeoutMs, outcome);
    else
        outcome.total = outcome.build;
    outcome.peaks = sampler.peaks();
    outcome.ownPeak = ownPeakRss();
    return outcome;
}

// A page loaded straight into the window's browser view, as the floor of the chart's cost.
Outcome loadPage(TForm1& form, MemorySampler& sampler, const std::string& page, int timeoutMs)
{
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    sampler.reset();
    outcome.ownBefore = ownRss();
    const qint64 start = clock.nsecsElapsed();
    WindowWatch watch(clock, outcome);
    form.WebBrowser1->navigate(page);
    waitForOutcome(form, watch, clock, start, timeoutMs, outcome);
    outcome.peaks = sampler.peaks();
    outcome.ownPeak = ownPeakRss();
    return outcome;
}

// Lets the browser settle and drop the last page's memory before the next measurement.
void settle(TForm1& form, const std::string& blankPage)
{
    form.WebBrowser1->navigate(blankPage);
    form.WebBrowser1->waitForChart(10000);
    QTest::qWait(1500);
}

double median(std::vector<double> xs)
{
    if (xs.empty())
        return 0;
    std::sort(xs.begin(), xs.end());
    const std::size_t m = xs.size() / 2;
    return xs.size() % 2 ? xs[m] : (xs[m - 1] + xs[m]) / 2;
}

template<typename Get> double medianOf(const std::vector<Outcome>& outcomes, Get get)
{
    std::vector<double> xs;
    for (const Outcome& o : outcomes)
        xs.push_back(get(o));
    return median(xs);
}

struct Window {
    QTemporaryDir program;
    std::unique_ptr<TForm1> form;
    std::string blankPage;

    Window()
    {
        form = std::make_unique<TForm1>(program.path().toStdString());
        installPageClock(*form->WebBrowser1);
        form->showCentred();
        if (!QTest::qWaitForWindowExposed(form.get()))
            std::fprintf(stderr, "the window never showed\n");
        // As a user would: the program has started and readied its browser before the first Open.
        QDeadlineTimer warm(10000);
        while (!form->WebBrowser1->isWarmedUp() && !warm.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        blankPage = tarnwick::jsFolderPath(form->programFolder()) + "/blank.htm";
        tarnwick::OutputFile blank(blankPage);
        blank.write(
            "<html><body><script>document.documentElement.dataset.chart = 'drawn';</script></body></html>");
        blank.close();
    }
    ~Window()
    {
        if (form)
            form->close();
    }
};

void printOutcome(const Outcome& o)
{
    std::printf("  outcome        %s\n",
        o.drawn                 ? "chart drawn"
            : o.error.isEmpty() ? "neither drawn nor an error box before the time ran out"
                                : qPrintable("error box: " + o.error));
    std::printf("  times          %.2f s from the accepted dialog: build %.2f s, browser %.2f s\n", o.total,
        o.build, o.total - o.build);
    std::printf(
        "  page clock     document %.3f s, ready %.3f s, columns in %.3f s, drawn mark %.3f s, chartDrawn "
        "%.3f s after the navigation (page process %lld)\n",
        o.page.start, o.page.ready, o.page.columns, o.page.drawn, o.page.signal,
        static_cast<long long>(o.page.renderer));
    std::printf("  window         longest stall %.2f s (busy cursor right after it: %s); busy cursor while "
                "the browser worked: %s; none at the end: %s\n",
        o.longestStall, o.busyAfterStall ? "yes" : "no", o.busyWhileBrowsing ? "yes" : "no",
        o.idleAtEnd ? "yes" : "no");
    std::printf("  memory peaks   program %.0f MB RSS (%.0f MB more than before); browser processes %.0f MB "
                "RSS, %.0f MB PSS; "
                "all together %.0f MB PSS\n",
        o.ownPeak / kMB, (o.ownPeak - o.ownBefore) / kMB, o.peaks.browserRss / kMB, o.peaks.browserPss / kMB,
        o.peaks.allPss / kMB);
}

// Opens each log in turn in one window, as a user would one after the other.
int openEach(const std::vector<std::string>& logs, const QString& picture)
{
    MemorySampler sampler;
    Window window;
    bool drawn = true;
    for (const std::string& log : logs) {
        const double before = ownRss();
        const Outcome outcome = openThroughMenu(*window.form, sampler, log, 600000);
        std::printf("%s (%.1f MB), program at %.0f MB RSS before the Open\n", log.c_str(),
            static_cast<double>(fs::file_size(log)) / kMB, before / kMB);
        printOutcome(outcome);
        std::printf("  status line    %s\n", qPrintable(window.form->statusLine()));
        drawn = outcome.drawn;
    }
    if (!picture.isEmpty()) {
        // The view paints asynchronously: give the drawn frame time to reach the window.
        QTest::qWait(500);
        if (!window.form->grab().save(picture, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(picture));
            return 1;
        }
        std::printf("  picture        %s\n", qPrintable(picture));
    }
    return drawn ? 0 : 1;
}

int benchmark(int runs, const std::vector<long>& sizes)
{
    MemorySampler sampler;
    QTemporaryDir card;
    std::printf("%d runs each; medians\n", runs);
    for (const long readings : sizes) {
        const std::string log = card.filePath(QStringLiteral("LOG%1.CSV").arg(readings)).toStdString();
        writeLog(log, readings);
        // The first Open of a program just started, then the same log again in that window.
        Outcome first;
        std::vector<Outcome> charts, literals, floors;
        WheelFigures wheel;
        double logBytes = static_cast<double>(fs::file_size(log)), pageBytes = 0;
        {
            Window window;
            TForm1& form = *window.form;
            first = openThroughMenu(form, sampler, log, 300000);
            for (int run = 0; run < runs; ++run) {
                settle(form, window.blankPage);
                Outcome chart = openThroughMenu(form, sampler, log, 300000);
                const std::string page = tarnwick::chartPagePath(form.programFolder());
                pageBytes = static_cast<double>(fs::file_size(page));
                // The same page as written, its data literal compiled by the browser.
                settle(form, window.blankPage);
                Outcome literal = loadPage(form, sampler, page, 300000);
                const std::string floorPage = tarnwick::jsFolderPath(form.programFolder()) + "/floor.htm";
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
            if (openThroughMenu(form, sampler, log, 300000).drawn)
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
        std::printf("  first Open     %7.2f s after start (%s); first / warm = %.2f\n", first.total,
            first.drawn ? "drawn"
                        : qPrintable(first.error.isEmpty() ? QStringLiteral("not drawn") : first.error),
            first.total / total);
        std::printf(
            "  literal page   %7.2f s for the page as written in the same view; warm Open / literal = %.3f\n",
            literalTime, total / literalTime);
        const auto clockLine = [&](const char* what, const std::vector<Outcome>& o) {
            std::printf("  %-14s document %.3f s, ready %.3f s, columns in %.3f s, drawn mark %.3f s, "
                        "chartDrawn %.3f s "
                        "after the navigation\n",
                what, m(o, [](const Outcome& x) { return x.page.start; }),
                m(o, [](const Outcome& x) { return x.page.ready; }),
                m(o, [](const Outcome& x) { return x.page.columns; }),
                m(o, [](const Outcome& x) { return x.page.drawn; }),
                m(o, [](const Outcome& x) { return x.page.signal; }));
        };
        clockLine("  chart page", charts);
        clockLine("  literal page", literals);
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

int main(int argc, char* argv[])
{
    tarnwick::BrowserView::prepareApplication();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop trash and the like of this run, not the user's.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));

    const QStringList args = application.arguments().mid(1);
    if (args.value(0) == QLatin1String("--write-log") && args.size() == 3) {
        writeLog(args[2].toStdString(), args[1].toLong());
        return 0;
    }
    if (args.value(0) == QLatin1String("--open")) {
        // Named in full now: the window makes its program folder the current one.
        std::vector<std::string> logs;
        QString picture;
        for (int i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == QLatin1String("--open"))
                logs.push_back(QFileInfo(args[i + 1]).absoluteFilePath().toStdString());
            else if (args[i] == QLatin1String("--picture"))
                picture = QFileInfo(args[i + 1]).absoluteFilePath();
        }
        if (logs.empty()) {
            std::fprintf(stderr, "usage: window_bench --open LOG [--open LOG...] [--picture PNG]\n");
            return 2;
        }
        return openEach(logs, picture);
    }
    const int runs = args.isEmpty() ? 3 : args[0].toInt();
    std::vector<long> sizes;
    for (const QString& size : args.mid(1))
        sizes.push_back(size.toLong());
    if (sizes.empty())
        sizes = { 100000, 1000000, 10000000 };
    return benchmark(std::max(runs, 1), sizes);
}
