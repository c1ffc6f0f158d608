#pragma once

#include "base/Error.h"
#include "chart/FirstReading.h"

#include <cstddef>
#include <string>
#include <utility>

namespace tarnwick {

/// A chart build that failed after its conversion got as far as the first reading: the
/// message, and the first reading as it stood then, which the run state still records.
class ChartError : public Error {
public:
    ChartError(const std::string& message, FirstReading first, std::size_t line = 0)
        : Error(message)
        , first_(std::move(first))
        , line_(line)
    {
    }

    const FirstReading& first() const { return first_; }
    /// The log's line (from 1) that stopped the conversion; 0 for a failure of no line.
    std::size_t line() const { return line_; }

private:
    FirstReading first_;
    std::size_t line_;
};

} // namespace tarnwick
