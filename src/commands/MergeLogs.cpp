#include "commands/MergeLogs.h"

#include "base/FileText.h"
#include "chart/LineList.h"
#include "chart/LogText.h"

#include <string_view>
#include <vector>

namespace tarnwick {

MergedLines mergeLogs(const std::string& currentLog, const std::string& addedLog,
    const std::string& mergedPath, const std::function<void()>& beforeWrite)
{
    // Both are read in full before the merged log is created: it may be the current log.
    const FileText current = loadLogText(currentLog);
    const FileText added = loadLogText(addedLog);
    std::vector<std::string_view> lines = splitLines(current.view());
    const std::vector<std::string_view> addedLines = splitLines(added.view());
    const MergedLines counts { lines.size(), addedLines.size() };
    lines.insert(lines.end(), addedLines.begin(), addedLines.end());
    if (beforeWrite)
        beforeWrite();
    writeLineList(mergedPath, lines);
    return counts;
}

} // namespace tarnwick
