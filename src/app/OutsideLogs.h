#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace tarnwick {

// Logs that reach the window from outside its menus: the command line and drops.

/// The logs named after the program's name in `arguments`, each made absolute against
/// `workingFolder` (the program moves its current directory to its own folder at start).
QStringList logsOnCommandLine(const QStringList& arguments, const QString& workingFolder);
/// The local files among dropped `data`, in order; web addresses and text are left out.
QStringList droppedLogs(const QMimeData& data);

} // namespace tarnwick
