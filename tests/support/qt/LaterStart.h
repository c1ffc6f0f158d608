#pragma once

// A later start of the program, for tests that hold the first in their own thread.

#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

#include <memory>

namespace tarnwick::testing {

/// A later start on a thread of its own, as it would run in a process of its own (a
/// QThread: one that becomes the first listens there).
class LaterStart {
public:
    LaterStart(const std::string& folder, const QStringList& logs, int timeoutMs = 5000)
        : thread_(QThread::create([=, this] { start_ = SingleInstance(folder).start(logs, timeoutMs); }))
    {
        thread_->start();
    }
    ~LaterStart() { thread_->wait(); }
    LaterStart(const LaterStart&) = delete;
    LaterStart& operator=(const LaterStart&) = delete;

    /// How it ended; the first program answers only while this thread's events run.
    SingleInstance::Start result()
    {
        while (!thread_->wait(QDeadlineTimer(0)))
            QTest::qWait(10);
        return start_;
    }

private:
    SingleInstance::Start start_ = SingleInstance::Start::NoAnswer;
    std::unique_ptr<QThread> thread_;
};

/// Starts later and waits for how it ended.
inline SingleInstance::Start startLater(
    const std::string& folder, const QStringList& logs, int timeoutMs = 5000)
{
    return LaterStart(folder, logs, timeoutMs).result();
}

} // namespace tarnwick::testing
