#include "app/QtDesktop.h"

#include "platform/BrowserView.h"
#include "platform/ErrorBox.h"
#include "platform/KeptFileDialog.h"
#include "platform/PathText.h"
#include "platform/Shell.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace tarnwick {

namespace {

// A message box that takes its place only once it knows its own size.
class QuestionBox : public QMessageBox {
public:
    QuestionBox(const QString& question, QWidget& window)
        : QMessageBox(QMessageBox::Question, QStringLiteral("Confirm"), question, NoButton, &window)
        , window_(window)
    {
        setTextFormat(Qt::PlainText);
        yes_ = addButton(QStringLiteral("&Yes"), YesRole);
        QPushButton* no = addButton(QStringLiteral("&No"), NoRole);
        setDefaultButton(yes_);
        setEscapeButton(no);
    }
    bool answeredYes() const { return clickedButton() == yes_; }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QScreen* screen = window_.screen();
        move(
            QtDesktop::questionPosition(window_.frameGeometry(), screen->geometry(), frameGeometry().size()));
    }

private:
    QWidget& window_;
    QPushButton* yes_ = nullptr;
};

} // namespace

QtDesktop::QtDesktop(QWidget& window, KeptFileDialog& openDialog, KeptFileDialog& saveDialog, QMenu& viewMenu,
    BrowserView& browser, std::function<void(const QString&)> setStatusLine,
    std::function<void(std::size_t)> setLinesLeftOut)
    : window_(window)
    , openDialog_(openDialog)
    , saveDialog_(saveDialog)
    , viewMenu_(viewMenu)
    , browser_(browser)
    , setStatusLine_(std::move(setStatusLine))
    , setLinesLeftOut_(std::move(setLinesLeftOut))
{
}

QPoint QtDesktop::questionPosition(const QRect& windowFrame, const QRect& screen, const QSize& box)
{
    QPoint place(screen.left() + (screen.width() - box.width()) / 2,
        screen.top() + (screen.height() - box.height()) / 2);
    const int x = windowFrame.left() + windowFrame.width() / 2 - 150;
    const int y = windowFrame.top() + 200;
    if (x >= 0)
        place.setX(x);
    if (y >= 0)
        place.setY(y);
    return place;
}

std::optional<std::string> QtDesktop::chooseLogToOpen(const std::string& filter)
{
    // The dialog has the normal cursor, also while an earlier chart is still being drawn.
    busy_.stop();
    if (!filter.empty())
        openDialog_.setFilter(filter);
    auto chosen = openDialog_.execute();
    if (chosen)
        logChosen();
    return chosen;
}

void QtDesktop::logChosen()
{
    chartPending_ = false;
    busy_.start();
}

void QtDesktop::endBusy()
{
    if (chartPending_)
        busy_.start(Qt::BusyCursor);
    else
        busy_.stop();
}

void QtDesktop::chartSettled()
{
    chartPending_ = false;
    busy_.stop();
}

void QtDesktop::whileBusy(const std::function<void()>& work)
{
    // A cursor of its own: the command's stays as it was underneath.
    BusyCursor busy;
    busy.start();
    work();
}

std::optional<std::string> QtDesktop::chooseCopyName(
    const std::string& filter, const std::string& proposedName)
{
    busy_.stop();
    saveDialog_.setFilter(filter);
    saveDialog_.setFileName(toQtPath(proposedName));
    return saveDialog_.execute();
}

bool QtDesktop::confirm(const std::string& question)
{
    busy_.stop();
    QuestionBox box(toQtPath(question), window_);
    box.exec();
    return box.answeredYes();
}

void QtDesktop::showError(const std::string& message)
{
    busy_.stop();
    showErrorBox(&window_, message);
}

void QtDesktop::setStatusLine(const std::string& text)
{
    setStatusLine_(toQtPath(text));
}

void QtDesktop::setViewMenuEnabled(bool enabled)
{
    viewMenu_.setEnabled(enabled);
}

void QtDesktop::linesLeftOut(const std::vector<std::string>& lines)
{
    setLinesLeftOut_(lines.size());
}

void QtDesktop::navigate(const std::string& pagePath, std::shared_ptr<const FastChart> fast)
{
    // The browser reads and draws the page after the command has returned.
    chartPending_ = true;
    shownChart_ = fast;
    browser_.navigate(pagePath, std::move(fast));
}

std::optional<std::string> QtDesktop::moveToTrash(const std::string& path, const std::string& origin)
{
    return tarnwick::moveToTrash(path, origin);
}

void QtDesktop::discardFromTrash(const std::string& pathInTrash)
{
    removeFromTrash(pathInTrash);
}

} // namespace tarnwick
