#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QEvent;
class QMimeData;

namespace tarnwick {

/// Logs that reach the window from outside its menus (the command line, a later start,
/// drops), held until the window may chart them: no dialog or message box is open and no
/// earlier load still runs.
class OutsideLogs : public QObject {
    Q_OBJECT
public:
    /// Charts one batch: the logs in order, added to the chart shown with `ontoChart`.
    using ChartBatch = std::function<void(const QStringList& logs, bool ontoChart)>;
    /// Whether the window is free to chart a batch now.
    using Ready = std::function<bool()>;

    OutsideLogs(ChartBatch chart, Ready ready, QObject* parent = nullptr);

    /// Queues a batch; it is charted once the event loop runs and the window is ready.
    void queue(const QStringList& logs, bool ontoChart = false);
    /// Charts the batches that wait, if the window is ready; else tries again later.
    void chartWaiting();
    /// Handles a drag or a drop of logs (queued, onto the chart unless Ctrl is held);
    /// false for other events.
    bool dragAndDrop(QEvent* event);

private:
    struct Batch {
        QStringList logs;
        bool ontoChart;
    };

    ChartBatch chart_;
    Ready ready_;
    std::deque<Batch> waiting_;
    QTimer timer_;
};

/// The logs named after the program's name in `arguments`, each made absolute against
/// `workingFolder` (the program moves its current directory to its own folder at start).
QStringList logsOnCommandLine(const QStringList& arguments, const QString& workingFolder);
/// The local files among dropped `data`, in order; web addresses and text are left out.
QStringList droppedLogs(const QMimeData& data);

} // namespace tarnwick
