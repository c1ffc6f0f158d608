#include "platform/ErrorBox.h"

#include "base/Error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace tarnwick {

QString applicationTitle(const QString& executableFileName)
{
    const QString name = executableFileName.section(QLatin1Char('.'), 0, 0);
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString applicationTitle()
{
    return applicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void showErrorBox(QWidget* parent, const std::string& message) noexcept
{
    try {
        // A hidden owner (start-up runs before the window is shown) would place the box
        // relative to a window that is not there yet.
        QWidget* owner = parent && parent->isVisible() ? parent : nullptr;
        // A damaged log can put megabytes into a message; a box that long would hang.
        constexpr qsizetype kLongestText = 2000;
        QString text = QString::fromStdString(errorBoxText(message));
        if (text.size() > kLongestText)
            text = text.left(kLongestText) + QStringLiteral("...");
        QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, owner);
        // Messages hold paths; a "<" in one must not turn the text into markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    } catch (...) {
        // Nothing is left to report with.
    }
}

} // namespace tarnwick
