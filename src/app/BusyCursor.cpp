#include "app/BusyCursor.h"

#include <QApplication>
#include <QCursor>

namespace tarnwick {

void BusyCursor::start()
{
    if (active_)
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    active_ = true;
}

void BusyCursor::stop()
{
    if (!active_)
        return;
    QApplication::restoreOverrideCursor();
    active_ = false;
}

} // namespace tarnwick
