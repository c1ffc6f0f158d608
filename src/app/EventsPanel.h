#pragma once

#include "analysis/BatteryKind.h"
#include "analysis/BatteryReport.h"
#include "app/ShownChart.h"
#include "chart/FastChart.h"
#include "readings/Readings.h"

#include <QDockWidget>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QTableView;

namespace tarnwick {

class ReportTableModel;

/// View > Events: what the battery did in the chart shown, as two lists, Events and Days.
/// The analysis runs on a worker thread once the chart is drawn; the lists follow when it
/// is done, and a newer chart or battery kind makes an older answer count for nothing.
class EventsPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit EventsPanel(QWidget* parent = nullptr);
    ~EventsPanel() override;

    /// The chart now shown: its first series' readings as the fast road holds them, or, when
    /// it has none, the log it was made of, read once on the worker (its damaged lines left out
    /// where the chart left them out); and each series compared with it, listed under its name.
    void chartShown(const ShownChart& chart);
    /// Another chart is on its way: the one looked at so far is let go now, not once the
    /// next has drawn, so that two years of readings are never held at once. The lists stay.
    void chartReplaced();

    BatteryKind batteryKind() const;
    void setBatteryKind(BatteryKind kind);

    ReportTableModel& events() const { return *events_; }
    ReportTableModel& days() const { return *days_; }
    QTableView* eventsView() const { return eventsView_; }
    QTableView* daysView() const { return daysView_; }
    /// What the lists show of the first series; null before the first answer or after a
    /// failed one.
    const BatteryReport* report() const { return reports_.empty() ? nullptr : reports_.front().get(); }
    /// The same of every series, the first series' first.
    const std::vector<std::shared_ptr<const BatteryReport>>& reports() const { return reports_; }
    /// The selected rows of the list in front as CSV, the header first.
    QString selectedCsv() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    /// The analysis of the chart shown is in the lists.
    void analysed();
    /// A row was chosen: the stretch of the chart it stands for, margin included (ms).
    void spanChosen(double fromMs, double toMs);

private:
    void analyse();
    void showReports(int generation, const std::vector<std::shared_ptr<const BatteryReport>>& reports,
        const QString& failure);
    void rowChosen(const ReportTableModel& model, int row);

    QComboBox* battery_ = nullptr;
    QLabel* notes_ = nullptr;
    QTableView* eventsView_ = nullptr;
    QTableView* daysView_ = nullptr;
    ReportTableModel* events_ = nullptr;
    ReportTableModel* days_ = nullptr;
    std::vector<std::shared_ptr<const BatteryReport>> reports_;
    std::shared_ptr<const Readings> readings_; ///< of the chart shown, once known
    ShownChart chart_; ///< as the window handed it over
    bool hasChart_ = false;
    int generation_ = 0;
};

} // namespace tarnwick
