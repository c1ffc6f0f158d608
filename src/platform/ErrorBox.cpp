#include "platform/ErrorBox.h"

#include "base/Error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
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

bool showErrorBox(QWidget* parent, const std::string& message, const std::string& choice) noexcept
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
        QPushButton* choiceButton = nullptr;
        if (!choice.empty())
            choiceButton = box.addButton(QString::fromStdString(choice), QMessageBox::AcceptRole);
        // Enter and Escape both keep to OK: the choice is never taken by accident.
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        return choiceButton && box.clickedButton() == choiceButton;
    } catch (...) {
        // Nothing is left to report with.
    }
    return false;
}

} // namespace tarnwick
