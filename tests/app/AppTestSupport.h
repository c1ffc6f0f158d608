#pragma once

// Small helpers shared by the window tests.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <string>

namespace tarnwick::testing {

inline std::string readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

inline void writeBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

/// Drops a menu down and up again, as a user opening it would.
inline void dropDown(QMenu* menu)
{
    menu->popup(QPoint(0, 0));
    menu->hide();
}

/// Names in a folder, hidden ones included, sorted.
inline QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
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
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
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
