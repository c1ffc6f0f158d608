#include "app/BusyCursor.h"

#include <QApplication>

namespace tarnwick {

void BusyCursor::start(Qt::CursorShape shape)
{
    if (active_) {
        QApplication::changeOverrideCursor(QCursor(shape));
        return;
    }
    QApplication::setOverrideCursor(QCursor(shape));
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
