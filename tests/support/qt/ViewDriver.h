#pragma once

// Drives a web view from a test: pointer moves sent to the view alone, scripts run in its page.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QVariant>
#include <QWebEngineView>
#include <QtTest>

namespace tarnwick::testing {

/// A move sent to the view itself: QTest moves the display's one pointer instead while no
/// button is held, and window tests running at once on one display would fight over it.
inline void moveMouse(QWidget* surface, QPoint point)
{
    QMouseEvent move(
        QEvent::MouseMove, point, surface->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &move);
}

/// What a script in the page's own world gives back, once it has answered; null after 10 s.
inline QVariant evaluate(QWebEngineView& view, const QString& script)
{
    QVariant answer;
    bool answered = false;
    view.page()->runJavaScript(script, [&](const QVariant& v) {
        answer = v;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 10000))
        return {};
    return answer;
}

} // namespace tarnwick::testing
