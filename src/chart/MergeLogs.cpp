#include "chart/MergeLogs.h"

#include "chart/LineList.h"
#include "chart/LogText.h"

#include <string_view>
#include <vector>

namespace tarnwick {

void mergeLogs(const std::string& currentLog, const std::string& addedLog, const std::string& mergedPath,
    const std::function<void()>& beforeWrite)
{
    // Both are read in full before the merged log is created: it may be the current log.
    const LineList current(readLogText(currentLog));
    const LineList added(readLogText(addedLog));
    std::vector<std::string_view> lines;
    lines.reserve(current.lines().size() + added.lines().size());
    lines.insert(lines.end(), current.lines().begin(), current.lines().end());
    lines.insert(lines.end(), added.lines().begin(), added.lines().end());
    if (beforeWrite)
        beforeWrite();
    writeLineList(mergedPath, lines);
}

} // namespace tarnwick
