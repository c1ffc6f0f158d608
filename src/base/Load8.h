#pragma once

#include <cstdint>
#include <cstring>

namespace tarnwick {

/// The eight bytes at `p` as one word in the machine's byte order; `p` need not be aligned.
inline std::uint64_t load8(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

} // namespace tarnwick
