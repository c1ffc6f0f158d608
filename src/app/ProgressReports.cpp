#include "app/ProgressReports.h"

#include "platform/PathText.h"

#include <QElapsedTimer>
#include <QTimer>

#include <mutex>

namespace tarnwick {

// Outlives the load in the calls still on their way to the window, which then do nothing.
struct ProgressReports::Shared {
    QObject* window; // lives as long as the program's window
    std::function<void(const QString&)> show;
    std::mutex mutex;
    std::string latest; // guarded by mutex
    bool queued = false; // a call to the window is on its way; guarded by mutex
    bool running = true; // guarded by mutex
    QElapsedTimer sinceShown; // the window's thread only
};

namespace {

// On the window's thread: the latest report, once the interval since the last one shown is over.
void showLatest(const std::shared_ptr<ProgressReports::Shared>& shared)
{
    const QElapsedTimer& since = shared->sinceShown;
    if (since.isValid() && since.elapsed() < ProgressReports::kIntervalMs) {
        const auto left = static_cast<int>(ProgressReports::kIntervalMs - since.elapsed());
        QTimer::singleShot(left, shared->window, [shared] { showLatest(shared); });
        return;
    }
    QString text;
    {
        std::lock_guard lock(shared->mutex);
        shared->queued = false;
        if (!shared->running)
            return;
        text = toQtPath(shared->latest);
    }
    shared->sinceShown.start();
    shared->show(text);
}

} // namespace

ProgressReports::ProgressReports(QObject& window, std::function<void(const QString&)> show)
    : shared_(std::make_shared<Shared>())
{
    shared_->window = &window;
    shared_->show = std::move(show);
}

ProgressReports::~ProgressReports()
{
    std::lock_guard lock(shared_->mutex);
    shared_->running = false;
}

void ProgressReports::report(const std::string& text)
{
    std::lock_guard lock(shared_->mutex);
    shared_->latest = text;
    if (shared_->queued || !shared_->running)
        return;
    shared_->queued = true;
    QMetaObject::invokeMethod(
        shared_->window, [shared = shared_] { showLatest(shared); }, Qt::QueuedConnection);
}

} // namespace tarnwick
