#pragma once

namespace tarnwick {

/// The busy cursor over the whole program, from start() until stop() or destruction.
class BusyCursor {
public:
    BusyCursor() = default;
    ~BusyCursor() { stop(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void start();
    void stop();
    bool active() const { return active_; }

private:
    bool active_ = false;
};

} // namespace tarnwick
