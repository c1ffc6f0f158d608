#pragma once

#include "base/Error.h"
#include "chart/FirstReading.h"

#include <string>
#include <utility>

namespace tarnwick {

/// A chart build that failed after its conversion got as far as the first reading: the
/// message, and the first reading as it stood then, which the run state still records.
class ChartError : public Error {
public:
    ChartError(const std::string& message, FirstReading first)
        : Error(message)
        , first_(std::move(first))
    {
    }

    const FirstReading& first() const { return first_; }

private:
    FirstReading first_;
};

} // namespace tarnwick
