#include "app/QtDesktop.h"

#include "app/ProgressReports.h"
#include "platform/ErrorBox.h"
#include "platform/KeptFileDialog.h"
#include "platform/PathText.h"
#include "platform/Shell.h"

#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <exception>
#include <memory>
#include <thread>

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
    WindowParts parts)
    : window_(window)
    , openDialog_(openDialog)
    , saveDialog_(saveDialog)
    , viewMenu_(viewMenu)
    , parts_(std::move(parts))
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
    if (chosen && openDialog_.chosenFiles().size() > 1 && parts_.chartManyLogs) {
        // Charted in one pass once this command is over, the first opened and the rest added.
        QStringList logs;
        for (const std::string& log : openDialog_.chosenFiles())
            logs << toQtPath(log);
        parts_.chartManyLogs(logs);
        return std::nullopt;
    }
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
    // An earlier chart drawn while the next one is built: that one keeps the cursor.
    if (loading())
        return;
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
    parts_.setStatusLine(toQtPath(text));
}

void QtDesktop::setViewMenuEnabled(bool enabled)
{
    viewMenu_.setEnabled(enabled);
}

void QtDesktop::linesLeftOut(const std::vector<std::string>& lines)
{
    parts_.setLinesLeftOut(lines.size());
}

void QtDesktop::loadStopped(const std::string& note)
{
    parts_.showProgress(toQtPath(note));
}

void QtDesktop::navigate(const std::string& pagePath, std::shared_ptr<const FastChart> fast)
{
    // The browser reads and draws the page after the command has returned.
    chartPending_ = true;
    parts_.showChart(pagePath, std::move(fast));
}

void QtDesktop::runLoad(const std::function<void(const LoadControl&)>& work)
{
    std::atomic<bool> stop = false;
    // Reports of a finished load are dropped.
    ProgressReports progress(window_, [this](const QString& report) { parts_.showProgress(report); });
    const LoadControl control([&progress](const std::string& text) { progress.report(text); }, &stop);
    stop_ = &stop;
    parts_.setLoading(true);
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work(control);
            } catch (...) {
                failure = std::current_exception();
            }
            // Queued behind the reports, so those are shown first.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (...) {
        // No memory for the load's thread: nothing ran, and the window takes commands again.
        stop_ = nullptr;
        parts_.setLoading(false);
        throw;
    }
    loop.exec();
    worker.join();
    stop_ = nullptr;
    parts_.setLoading(false);
    if (failure)
        std::rethrow_exception(failure);
}

void QtDesktop::cancelLoad()
{
    if (stop_)
        *stop_ = true;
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
