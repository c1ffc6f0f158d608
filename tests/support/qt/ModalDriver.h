#pragma once

// Drives modal windows from a test: the modal showing runs its own event loop, so the
// test's action is queued to run inside it once the window is up.

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace tarnwick::testing {

/// The modal window that is up, when it is a T and shows; else null.
template<typename T> T* visibleModal()
{
    T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    return modal && modal->isVisible() ? modal : nullptr;
}

/// Runs `action` on the next modal window of type T as soon as it shows. If none shows
/// within `timeoutMs`, closes whatever modal window is up so the test cannot hang. The
/// result turns true once the action has run.
template<typename T> std::shared_ptr<bool> whenModal(std::function<void(T&)> action, int timeoutMs = 20000)
{
    auto handled = std::make_shared<bool>(false);
    auto* timer = new QTimer(qApp);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        if (T* wanted = visibleModal<T>()) {
            timer->stop();
            timer->deleteLater();
            *handled = true;
            action(*wanted);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start(10);
    return handled;
}

/// Types `name` into a file dialog's name box and presses its accept button, as a user
/// would (selectFile() leaves a visible dialog's focused name box alone).
inline void typeAndAccept(QFileDialog& dialog, const QString& name)
{
    // Typing replaces any file picked in the list, as it does when the name box has the
    // keyboard focus, which no window gets here without a window manager.
    for (auto* view : dialog.findChildren<QAbstractItemView*>())
        view->clearSelection();
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(name);
    static_cast<QDialog&>(dialog).accept();
}

/// The text of a file dialog's name box.
inline QString typedName(QFileDialog& dialog)
{
    const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return edit ? edit->text() : QString();
}

/// Presses OK on every message box that shows while it lives, recording each one.
class MessageBoxCatcher {
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        int buttons;
    };
    MessageBoxCatcher()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = visibleModal<QMessageBox>();
            if (!box)
                return;
            seen.push_back(
                { box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size()) });
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        });
        timer_.start(10);
    }
    std::vector<Seen> seen;

private:
    QTimer timer_;
};

} // namespace tarnwick::testing
