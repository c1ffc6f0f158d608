#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace tarnwick {

/// Below this many readings a pass runs on one thread: starting threads would cost more.
inline constexpr std::size_t kParallelReadings = 256'000;

/// How many parts a pass over `n` readings is cut into: `threads` (0: one per core), but
/// one for a small pass.
inline unsigned partsFor(std::size_t n, unsigned threads)
{
    if (n < kParallelReadings)
        return 1;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    return threads;
}

/// Calls work(part, begin, end) for `parts` consecutive ranges covering [0, n), each on a
/// thread of its own but the first, which runs on the caller's.
template<class Work> void forEachPart(std::size_t n, unsigned parts, const Work& work)
{
    std::vector<std::jthread> others;
    for (unsigned part = 1; part < parts; ++part)
        others.emplace_back([&, part] { work(part, n * part / parts, n * (part + 1) / parts); });
    work(0u, std::size_t { 0 }, n / parts);
}

} // namespace tarnwick
