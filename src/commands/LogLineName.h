#pragma once

#include "commands/RunState.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarnwick {

/// "<log's file name>, line <n>: <message>" for line `line` of the chart's log made of
/// `parts`: the log it came from and its number there.
std::string logLineText(const std::vector<LogPart>& parts, std::size_t line, const std::string& message);

} // namespace tarnwick
