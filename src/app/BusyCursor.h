#pragma once

#include <QCursor>

namespace tarnwick {

/// The busy cursor over the whole program, from start() until stop() or destruction.
class BusyCursor {
public:
    BusyCursor() = default;
    ~BusyCursor() { stop(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    /// Shows `shape`; while already shown, changes to it.
    void start(Qt::CursorShape shape = Qt::WaitCursor);
    void stop();
    bool active() const { return active_; }

private:
    bool active_ = false;
};

} // namespace tarnwick
