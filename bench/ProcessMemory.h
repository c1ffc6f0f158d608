#pragma once

// Memory of this process and of its browser processes, from Linux's /proc.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarnwick::bench {

constexpr double kMB = 1024.0 * 1024.0;

double ownPeakRss();
double ownRss();

struct MemoryPeaks {
    double browserRss = 0; ///< sum over the browser processes
    double browserPss = 0; ///< sampled every ~0.2 s
    double allPss = 0; ///< this process and the browser processes at one moment (every ~0.2 s)
    double allRss = 0;
    double ownPss = 0; ///< the program's own peak PSS (every ~0.2 s)
    double ownPssAtAll = 0; ///< the program's share of the allPss peak
    double browserPssAtAll = 0; ///< the browser processes' share of the allPss peak
    double allPssAt = 0; ///< seconds from the reset to the allPss peak
};

// Samples the browser processes every 50 ms on its own thread, so a busy GUI thread
// (the chart build) is sampled too. With TARNWICK_MEMORY_TRACE=FILE each PSS sample is
// also appended to FILE (the measurement's number, seconds since its reset, the program's PSS, the browser's,
// in MB).
class MemorySampler {
public:
    MemorySampler();
    ~MemorySampler();
    /// Forgets the peaks so far (and the program's own peak RSS with them).
    void reset();
    MemoryPeaks peaks();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    long sample_ = 0;
    int measurement_ = 0; ///< counts the resets, to tell the measurements apart in the trace
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
    MemoryPeaks peaks_;
    std::thread thread_;
};

} // namespace tarnwick::bench
