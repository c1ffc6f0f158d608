#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <string>

namespace tarnwick {

/// A load that was stopped on request; nothing it would have written was put in place.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled"; }
};

/// How long work tells how far it is and learns that it is to stop. Both ends may be
/// left out: a default control never stops and tells nobody.
class LoadControl {
public:
    /// Gets a short text such as "Reading 12 of 30 logs...", from the working thread.
    using Report = std::function<void(const std::string& text)>;

    LoadControl() = default;
    LoadControl(Report report, const std::atomic<bool>* cancel)
        : report_(std::move(report))
        , cancel_(cancel)
    {
    }

    /// Throws Cancelled once the load is to stop.
    void check() const
    {
        if (cancel_ && cancel_->load(std::memory_order_relaxed))
            throw Cancelled();
    }
    /// Tells how far the load is, after check().
    void report(const std::string& text) const
    {
        check();
        if (report_)
            report_(text);
    }

private:
    Report report_;
    const std::atomic<bool>* cancel_ = nullptr;
};

} // namespace tarnwick
