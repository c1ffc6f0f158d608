#include "WindowDriver.h"

#include "base/FileIo.h"
#include "chart/ProgramPaths.h"
#include "platform/BrowserView.h"
#include "platform/KeptFileDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace tarnwick::bench {

BenchApplication::PreparedWebEngine::PreparedWebEngine()
{
    BrowserView::prepareApplication();
}

BenchApplication::BenchApplication(int& argc, char** argv)
    : application_(argc, argv)
{
    QApplication::setQuitOnLastWindowClosed(false);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
}
namespace {

constexpr int kWatchMs = 50;

double secondsSince(const QElapsedTimer& clock, qint64 ns)
{
    return static_cast<double>(clock.nsecsElapsed() - ns) / 1e9;
}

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
        ticks_.start(kWatchMs);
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
    QObject::connect(form.WebBrowser1, &BrowserView::chartDrawn, &loop, [&] {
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

// The memory peaks since the sampler's reset, and the program's own.
void notePeaks(Outcome& outcome, MemorySampler& sampler)
{
    outcome.peaks = sampler.peaks();
    outcome.ownPeak = ownPeakRss();
}

// One chart begun straight from the window's side, with no dialog to answer: the clock, the
// memory and the watch set at the start, then the wait for the drawn chart or an error box.
class Measurement {
    MemorySampler& sampler_; // first: begin() resets it before the watch starts

public:
    explicit Measurement(MemorySampler& sampler)
        : sampler_(sampler)
        , start(begin())
        , watch_(clock, outcome)
    {
    }
    Outcome finish(TForm1& form, int timeoutMs)
    {
        waitForOutcome(form, watch_, clock, start, timeoutMs, outcome);
        notePeaks(outcome, sampler_);
        return outcome;
    }

    Outcome outcome;
    QElapsedTimer clock;
    const qint64 start;

private:
    qint64 begin()
    {
        clock.start();
        sampler_.reset();
        outcome.ownBefore = ownRss();
        return clock.nsecsElapsed();
    }

    WindowWatch watch_;
};

// Answers the window's open dialog once, as soon as it shows: types `name` into its name box
// (replacing any file picked in the list) and accepts.
class OpenDialogAnswer : public QObject {
public:
    OpenDialogAnswer(KeptFileDialog& dialog, QString name, std::function<void()> onAccept)
        : dialog_(dialog)
        , name_(std::move(name))
        , onAccept_(std::move(onAccept))
    {
        dialog_.installEventFilter(this);
    }
    ~OpenDialogAnswer() override { dialog_.removeEventFilter(this); }
    bool answered() const { return answered_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Show && !answered_) {
            answered_ = true;
            // The dialog's own event loop has to run before it can be accepted.
            QTimer::singleShot(0, &dialog_, [this] {
                onAccept_();
                for (auto* view : dialog_.findChildren<QAbstractItemView*>())
                    view->clearSelection();
                if (auto* edit = dialog_.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(name_);
                dialog_.accept();
            });
        }
        return false;
    }

private:
    KeptFileDialog& dialog_;
    QString name_;
    std::function<void()> onAccept_;
    bool answered_ = false;
};

} // namespace

qint64 wallMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QVariant evaluateIn(BrowserView& view, const QString& script, quint32 world)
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

// File > Open with the dialog answered `log`, up to the drawn chart or an error box.
Outcome openThroughMenu(TForm1& form, MemorySampler& sampler, const std::string& log, int timeoutMs)
{
    return throughMenu(form, *form.mnuOpen, sampler, log, timeoutMs);
}

Outcome throughMenu(
    TForm1& form, QAction& item, MemorySampler& sampler, const std::string& log, int timeoutMs)
{
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    qint64 accepted = 0;
    OpenDialogAnswer answer(*form.OpenDialog1, QString::fromStdString(log), [&] {
        sampler.reset();
        outcome.ownBefore = ownRss();
        accepted = clock.nsecsElapsed();
    });
    // Also the error box of a failed build, which shows inside the handler.
    WindowWatch watch(clock, outcome);
    item.trigger();
    if (!answer.answered()) {
        outcome.error = QStringLiteral("the open dialog never showed");
        return outcome;
    }
    outcome.build = secondsSince(clock, accepted);
    if (outcome.error.isEmpty())
        waitForOutcome(form, watch, clock, accepted, timeoutMs, outcome);
    else
        outcome.total = outcome.build;
    notePeaks(outcome, sampler);
    return outcome;
}

Outcome chartFromOutside(
    TForm1& form, MemorySampler& sampler, const QStringList& logs, bool ontoChart, int timeoutMs)
{
    Measurement m(sampler);
    // The build's end: the status line names the last log (or an error box showed).
    QTimer buildEnd;
    const QString last = logs.back();
    QObject::connect(&buildEnd, &QTimer::timeout, [&] {
        if (m.outcome.build == 0 && form.statusLine().endsWith(last) && form.mnuOpen->isEnabled())
            m.outcome.build = secondsSince(m.clock, m.start);
    });
    buildEnd.start(1);
    form.queueOutsideLogs(logs, ontoChart);
    return m.finish(form, timeoutMs);
}

// A page loaded straight into the window's browser view, as the floor of the chart's cost.
Outcome loadPage(TForm1& form, MemorySampler& sampler, const std::string& page, int timeoutMs)
{
    Measurement m(sampler);
    form.WebBrowser1->navigate(page);
    return m.finish(form, timeoutMs);
}

// Lets the browser settle and drop the last page's memory before the next measurement.
void settle(TForm1& form, const std::string& blankPage)
{
    // What the runs before wrote goes to the disk first, as it long has when a user opens a
    // card: a system behind on its writes holds up every later write of a run.
    ::sync();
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

Window::Window()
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
    blankPage = jsFolderPath(form->programFolder()) + "/blank.htm";
    OutputFile blank(blankPage);
    // It also collects what the page before it left, where the view lets it (gc()): the engine
    // would often wait for the next page to take as much again first.
    blank.write("<html><body><script>if (typeof gc === 'function') gc();"
                "document.documentElement.dataset.chart = 'drawn';</script></body></html>");
    blank.close();
}

Window::~Window()
{
    if (form)
        form->close();
}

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
    if (o.page.columnsReadings > 0)
        std::printf("  columns file   %.1f MB, %.2f bytes a reading\n", o.page.columnsBytes / 1048576,
            o.page.columnsBytes / o.page.columnsReadings);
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

WheelFigures wheelZoom(BrowserView& view, int events)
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

} // namespace tarnwick::bench
