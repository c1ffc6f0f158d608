#include "chart/LineList.h"

#include "base/FileIo.h"
#include "base/ReplacingFile.h"

namespace tarnwick {

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    LineCursor cursor(text);
    std::string_view line;
    while (cursor.next(line))
        lines.push_back(line);
    return lines;
}

LineList::LineList(std::string text)
    : text_(std::make_unique<const std::string>(std::move(text)))
    , lines_(splitLines(*text_))
{
}

LineList LineList::read(const std::string& path)
{
    return LineList(readWholeFile(path));
}

void writeLineList(const std::string& path, std::span<const std::string_view> lines)
{
    ReplacingFile out(path);
    for (std::string_view line : lines) {
        out.write(line);
        out.write("\r\n");
    }
    out.commit();
}

} // namespace tarnwick
