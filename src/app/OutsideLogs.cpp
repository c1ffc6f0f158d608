#include "app/OutsideLogs.h"

#include "platform/PathText.h"

#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace tarnwick {

namespace {

// How often waiting logs look again whether the window is free.
constexpr int kRetryMs = 200;

} // namespace

OutsideLogs::OutsideLogs(ChartBatch chart, Ready ready, QObject* parent)
    : QObject(parent)
    , chart_(std::move(chart))
    , ready_(std::move(ready))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &OutsideLogs::chartWaiting);
}

void OutsideLogs::queue(const QStringList& logs, bool ontoChart)
{
    if (logs.isEmpty())
        return;
    waiting_.push_back({ logs, ontoChart });
    if (!timer_.isActive())
        timer_.start(0);
}

void OutsideLogs::chartWaiting()
{
    while (!waiting_.empty()) {
        // Not under a dialog or message box: the command that showed it is not done yet.
        if (QApplication::activeModalWidget() || (ready_ && !ready_())) {
            timer_.start(kRetryMs);
            return;
        }
        const Batch next = std::move(waiting_.front());
        waiting_.pop_front();
        chart_(next.logs, next.ontoChart);
    }
}

bool OutsideLogs::dragAndDrop(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedLogs(*drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList logs = droppedLogs(*drop->mimeData());
        if (logs.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Charted after the drop is done, so the file manager is not kept waiting.
        queue(logs, !(drop->modifiers() & Qt::ControlModifier));
        return true;
    }
    default:
        return false;
    }
}

QStringList logsOnCommandLine(const QStringList& arguments, const QString& workingFolder)
{
    QStringList logs;
    const QDir folder(workingFolder);
    for (qsizetype i = 1; i < arguments.size(); ++i)
        logs << QDir::cleanPath(folder.absoluteFilePath(arguments[i]));
    return logs;
}

QStringList droppedLogs(const QMimeData& data)
{
    QStringList logs;
    for (const QUrl& url : data.urls()) {
        // A file on another host is no local file, whatever its scheme says.
        if (!url.isLocalFile() || url.path().isEmpty())
            continue;
        // The path's own bytes: toLocalFile would lose those of a name that is not UTF-8.
        const QString path = toQtPath(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
        if (url.host().isEmpty() || url.host() == QLatin1String("localhost"))
            logs << path;
    }
    return logs;
}

} // namespace tarnwick
