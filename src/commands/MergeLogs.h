#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tarnwick {

/// How many lines each log gave the merged log.
struct MergedLines {
    std::size_t current = 0;
    std::size_t added = 0;
};

/// Add's merge: reads `currentLog` and then `addedLog` as line lists and writes the
/// current log's lines followed by the added log's lines to `mergedPath` (CR LF after
/// every line). `beforeWrite`, if given, runs once both logs are read and before the
/// merged log is created (Add shows its status text there). Throws "Cannot open file"
/// (nothing written) or "Cannot create file"/"Stream write error" (an earlier merged log
/// stays whole).
MergedLines mergeLogs(const std::string& currentLog, const std::string& addedLog,
    const std::string& mergedPath, const std::function<void()>& beforeWrite = {});

} // namespace tarnwick
