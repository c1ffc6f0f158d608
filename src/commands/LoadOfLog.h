#pragma once

#include "commands/Desktop.h"

#include <functional>
#include <string>

namespace tarnwick {

/// "Not enough memory to chart "<what>"": the message for a load that ran out of memory.
std::string notEnoughMemoryText(const std::string& what);

/// Runs `work` as the desktop's load of `what` (a log, or the logs being merged); a failed
/// allocation in it becomes an Error naming `what` instead of a bare "std::bad_alloc".
void runLoadOfLog(
    Desktop& desktop, const std::string& what, const std::function<void(const LoadControl&)>& work);

} // namespace tarnwick
