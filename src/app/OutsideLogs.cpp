#include "app/OutsideLogs.h"

#include "platform/PathText.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace tarnwick {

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
