#pragma once

#include "commands/Desktop.h"
#include "commands/RunState.h"

#include <string>

namespace tarnwick {

/// Moves the current log to the trash by way of a copy in the program folder, once the
/// user has said Yes. Reports a trash that refuses, a log that cannot be deleted (its copy
/// is then taken back out of the trash) and a log that is no regular file; other failures
/// stop silently.
void retireLog(const std::string& programFolder, const RunState& state, Desktop& desktop);

} // namespace tarnwick
