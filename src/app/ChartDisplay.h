#pragma once

#include "app/ShownChart.h"
#include "app/StatusBarText.h"
#include "commands/RunState.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;

namespace tarnwick {

class BrowserView;
class EventsPanel;
class KeptFileDialog;
class QtDesktop;

/// The chart the window shows, kept as one value (ShownChart) and handed from here to the
/// view, the events panel and the status bar's readout; also the panel's place, docked under
/// the chart the first time, and the View menu's Events, Compare and Remove Comparison.
class ChartDisplay : public QObject {
    Q_OBJECT
public:
    /// Adds the panel to `window` and the View menu's items to `viewMenu`, and follows what
    /// `view` draws of the charts that `desktop`'s commands give it.
    ChartDisplay(
        QMainWindow& window, BrowserView& view, QtDesktop& desktop, StatusBarText& status, QMenu& viewMenu);

    const ShownChart& shown() const { return shown_; }
    EventsPanel* eventsPanel() const { return panel_; }
    QAction* compareAction() const { return compare_; }
    QAction* removeComparisonAction() const { return removeComparison_; }

    /// Has the view show `pagePath` (with `fast`, the fast road's chart of it) as the first
    /// series of the logs `state` names, with the series compared so far beside it where the
    /// fast road has it.
    void show(const std::string& pagePath, std::shared_ptr<const FastChart> fast, const RunState& state);
    /// View > Compare with Log...: the logs chosen in `dialog`, each as a series of its own,
    /// shown beside those of the chart shown.
    void compareWithLogs(KeptFileDialog& dialog);
    /// `series` in place of those compared so far, drawn beside the next chart shown. With
    /// `figuresLog`, a chart of that log and its series are figures a day, not looked at as
    /// readings.
    void setCompared(std::vector<std::shared_ptr<const NamedSeries>> series, std::string figuresLog = {});
    /// View > Remove Comparison: the first series alone.
    void showFirstAlone();

    /// How many damaged lines the first series leaves out; the readout says so.
    void setLinesLeftOut(std::size_t count);
    /// The readout as the page reports it.
    void setPageReadout(const QString& text);
    /// The view drew the chart: the panel looks at its readings (and takes its place the first time).
    void chartDrawn();
    /// Keeps the panel's place for the next run, where it took one.
    void keepPlace();

private:
    void markEvents();

    QMainWindow& window_;
    BrowserView& view_;
    QtDesktop& desktop_;
    StatusBarText& status_;
    ShownChart shown_;
    /// The view was last handed shown_ with no series beside the first; those compared since
    /// are staged in shown_ for the next chart.
    bool shownAlone_ = false;
    QString pageReadout_; ///< as the page last reported it
    std::string figuresLog_; ///< the log of figures a day last given
    EventsPanel* panel_ = nullptr;
    QAction* compare_ = nullptr;
    QAction* removeComparison_ = nullptr;
    bool placed_ = false; ///< the panel's remembered place was restored with the first chart
};

} // namespace tarnwick
