#pragma once

#include <string>

namespace tarnwick {

/// The first reading converted since Open: the chart title's date, and the time that names a
/// saved copy. The run state keeps it as FirstReadingDate and FirstReadingTime.
struct FirstReading {
    std::string date; ///< "dd/mm/yyyy"
    std::string time; ///< without colons, e.g. "140530"

    bool operator==(const FirstReading&) const = default;
};

} // namespace tarnwick
