#pragma once

#include "analysis/BatteryReport.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>

namespace tarnwick {

/// One list of a battery report, events or days, as a table: rows are made as the view
/// asks for them, so ten thousand cost no more than ten.
class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class List { events, days };

    explicit ReportTableModel(List list, QObject* parent = nullptr);

    void setReport(std::shared_ptr<const BatteryReport> report);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The row as a line of the command line's CSV.
    QString csvLine(int row) const;
    /// That CSV's header line.
    QString csvHeader() const;
    /// The stretch of the chart a row stands for, in ms; a day for a day's row.
    std::pair<double, double> span(int row) const;

private:
    QStringList fields(int row) const;

    List list_;
    std::shared_ptr<const BatteryReport> report_;
};

} // namespace tarnwick
