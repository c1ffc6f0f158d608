#pragma once

#include <cstddef>
#include <string>

namespace tarnwick {

/// A line of a log that could not be converted.
struct LineFault {
    std::size_t line; ///< counted from 1
    std::string message; ///< without the line number

    bool operator==(const LineFault&) const = default;
};

} // namespace tarnwick
