#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace tarnwick {

/// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C, a closed terminal) turned into a
/// Qt signal delivered by the event loop, so that the program closes as Exit does. One
/// at a time: the handlers are the process's.
class CloseSignals : public QObject {
    Q_OBJECT
public:
    explicit CloseSignals(QObject* parent = nullptr);
    ~CloseSignals() override;
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

signals:
    /// One of the signals arrived; `number` is the first of them.
    void closeRequested(int number);

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace tarnwick
