#include "app/ChartDisplay.h"

#include "app/EventsPanel.h"
#include "app/QtDesktop.h"
#include "base/Error.h"
#include "platform/BrowserView.h"
#include "platform/ErrorBox.h"
#include "platform/KeptFileDialog.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QSettings>

#include <algorithm>

namespace tarnwick {

namespace {

// The events panel's first height, docked under the chart.
constexpr int kEventsPanelHeight = 200;
constexpr const char* kWindowStateSetting = "window/state";
// Most likely a page too big for the browser's memory; the process does not say.
constexpr const char* kPageProcessEnded
    = "The chart cannot be shown: the browser's page process ended (out of memory?)";
constexpr const char* kNothingToCompareWith
    = "A log can be compared only with a chart of logs in the logger's plain form, drawn from its readings";

} // namespace

ChartDisplay::ChartDisplay(
    QMainWindow& window, BrowserView& view, QtDesktop& desktop, StatusBarText& status, QMenu& viewMenu)
    : QObject(&window)
    , window_(window)
    , view_(view)
    , desktop_(desktop)
    , status_(status)
{
    // Below the chart until the user moves it; hidden until there is a chart to look at.
    panel_ = new EventsPanel(&window);
    window.addDockWidget(Qt::BottomDockWidgetArea, panel_);
    panel_->hide();
    QAction* showEvents = panel_->toggleViewAction();
    showEvents->setObjectName(QStringLiteral("mnuEvents"));
    showEvents->setText(QStringLiteral("Events"));
    viewMenu.addAction(showEvents);
    compare_ = viewMenu.addAction(QStringLiteral("Compare with Log..."));
    compare_->setObjectName(QStringLiteral("mnuCompare"));
    removeComparison_ = viewMenu.addAction(QStringLiteral("Remove Comparison"));
    removeComparison_->setObjectName(QStringLiteral("mnuRemoveComparison"));
    removeComparison_->setEnabled(false);

    connect(panel_, &EventsPanel::spanChosen, &view, &BrowserView::showSpan);
    connect(panel_, &EventsPanel::analysed, this, [this] {
        shown_.analysis = panel_->reports();
        markEvents();
    });
    connect(&view, &BrowserView::chartDrawn, this, [this] {
        desktop_.chartSettled();
        chartDrawn();
    });
    connect(&view, &BrowserView::chartFailed, this, [this] { desktop_.chartSettled(); });
    connect(&view, &BrowserView::readoutChanged, this, &ChartDisplay::setPageReadout);
    // The lost page's chart and what it left out are gone together.
    connect(&view, &BrowserView::pageProcessEnded, this, [this] { setLinesLeftOut(0); });
    // Queued: the error box runs its own event loop, never inside the browser's notice.
    connect(
        &view, &BrowserView::pageProcessEnded, this, [this] { showErrorBox(&window_, kPageProcessEnded); },
        Qt::QueuedConnection);
}

void ChartDisplay::show(
    const std::string& pagePath, std::shared_ptr<const FastChart> fast, const RunState& state)
{
    panel_->chartReplaced();
    // The view may draw the new chart over the one it shows where that is this page alone.
    const std::shared_ptr<const FastChart> before
        = shownAlone_ && shown_.pagePath == pagePath ? shown_.fast : nullptr;
    shown_.pagePath = pagePath;
    shown_.fast = std::move(fast);
    shown_.log = state.CurrentLogFile;
    shown_.name
        = seriesName(state.LogParts.empty() ? std::vector<LogPart> { { shown_.log, 0 } } : state.LogParts);
    shown_.analysis.clear();
    shown_.figures = !figuresLog_.empty() && shown_.log == figuresLog_;
    // Series are compared only on the fast road: a page as written holds the first alone.
    if (!shown_.fast)
        shown_.compared.clear();
    removeComparison_->setEnabled(!shown_.compared.empty());
    shownAlone_ = shown_.compared.empty();
    view_.navigate(shown_.pagePath, shown_.fast, shown_.compared, shown_.name, before.get());
}

void ChartDisplay::compareWithLogs(KeptFileDialog& dialog)
{
    if (!shown_.fast || !view_.hasDocument())
        throw Error(kNothingToCompareWith);
    // One log for each logger: each its own series.
    dialog.setManyFiles(true);
    const auto oneAgain = qScopeGuard([&dialog] { dialog.setManyFiles(false); });
    if (!dialog.execute())
        return;
    const std::vector<std::string> logs = dialog.chosenFiles();
    const auto charting = desktop_.chartingCommand();
    desktop_.logChosen();
    std::vector<std::shared_ptr<const NamedSeries>> read;
    desktop_.runLoad([&](const LoadControl& control) {
        ReadingOptions options;
        options.control = &control;
        read = readEachLog(logs, options);
    });
    shown_.compared.insert(shown_.compared.end(), read.begin(), read.end());
    desktop_.navigate(shown_.pagePath, shown_.fast);
}

void ChartDisplay::setCompared(std::vector<std::shared_ptr<const NamedSeries>> series, std::string figuresLog)
{
    shown_.compared = std::move(series);
    figuresLog_ = std::move(figuresLog);
    removeComparison_->setEnabled(!shown_.compared.empty());
}

void ChartDisplay::showFirstAlone()
{
    if (shown_.compared.empty())
        return;
    shown_.compared.clear();
    const auto charting = desktop_.chartingCommand();
    desktop_.logChosen();
    desktop_.navigate(shown_.pagePath, shown_.fast);
}

void ChartDisplay::setLinesLeftOut(std::size_t count)
{
    shown_.linesLeftOut = count;
    status_.setReadout(pageReadout_, count);
}

void ChartDisplay::setPageReadout(const QString& text)
{
    pageReadout_ = text;
    status_.setReadout(pageReadout_, shown_.linesLeftOut);
}

void ChartDisplay::chartDrawn()
{
    if (!placed_) {
        placed_ = true;
        const QByteArray state = QSettings().value(kWindowStateSetting).toByteArray();
        if (state.isEmpty() || !window_.restoreState(state)) {
            // Docked under the chart the first time, so that it is on screen whatever the
            // screen's size; the chart fits what it leaves.
            panel_->setFloating(false);
            panel_->show();
            window_.resizeDocks({ panel_ }, { kEventsPanelHeight }, Qt::Vertical);
        }
    }
    panel_->chartShown(shown_);
}

void ChartDisplay::keepPlace()
{
    // Only a window that showed a chart has a panel place worth keeping.
    if (placed_)
        QSettings().setValue(kWindowStateSetting, window_.saveState());
}

void ChartDisplay::markEvents()
{
    const auto& reports = shown_.analysis;
    // Each series' own marks; none where the panel has no answer.
    for (std::size_t k = 0; k < std::max<std::size_t>(1, reports.size()); ++k) {
        std::vector<pageProtocol::EventMark> marks;
        if (k < reports.size()) {
            marks.reserve(reports[k]->events.size());
            for (const BatteryEvent& e : reports[k]->events)
                marks.push_back({ eventKindName(e.kind), e.start, e.end });
        }
        view_.markEvents(marks, static_cast<int>(k));
    }
}

} // namespace tarnwick
