#pragma once

#include <string>

namespace tarnwick {

/// What one run of the program remembers between commands; owned by the main window.
struct RunState {
    std::string CurrentLogFile; ///< log last opened, or the merged log after an Add
    std::string FirstReadingDate; ///< "dd/mm/yyyy" of the first reading converted since Open
    std::string FirstReadingTime; ///< that reading's time without colons, e.g. "140530"
};

} // namespace tarnwick
