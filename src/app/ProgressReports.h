#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace tarnwick {

/// How far a load is, from the load's own thread to the window's: the first report shows at
/// once, then the latest at most every kIntervalMs. A load reports far more often than anyone
/// reads, and each report shown repaints the window, which a software renderer composes on
/// every core it has: for a large log, a third of what the load itself costs.
class ProgressReports {
public:
    static constexpr int kIntervalMs = 100;

    /// `show` runs on the thread of `window`.
    ProgressReports(QObject& window, std::function<void(const QString&)> show);
    /// Reports that have not shown yet never do.
    ~ProgressReports();
    ProgressReports(const ProgressReports&) = delete;
    ProgressReports& operator=(const ProgressReports&) = delete;

    /// From any thread.
    void report(const std::string& text);

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace tarnwick
