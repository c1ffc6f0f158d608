#pragma once

#include "commands/RunState.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarnwick {

/// "<log's file name>, line <n>: <message>" for line `line` of the chart's log made of
/// `parts`: the log it came from and its number there.
std::string logLineText(const std::vector<LogPart>& parts, std::size_t line, const std::string& message);

/// The parts an Add onto `log` (of `lines` lines) starts from: `parts` while they still
/// account for those lines, else `log` as one part (an opened log, whose lines are counted
/// only now, or a merged log that no longer holds its parts' lines).
void restartPartsUnlessTheyHold(std::vector<LogPart>& parts, const std::string& log, std::size_t lines);

} // namespace tarnwick
