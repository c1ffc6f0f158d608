// The line list on any bytes: the lines must be the ones the rule gives, found a byte at
// a time, and writing them out (CR LF after each) and reading that back gives them again.
#include "FuzzChecks.h"
#include "base/FileIo.h"
#include "chart/LineList.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using namespace tarnwick;
using tarnwick::fuzz::expect;

namespace {

bool sameLines(const std::vector<std::string_view>& got, const std::vector<std::string_view>& want)
{
    if (got.size() != want.size())
        return false;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i])
            return false;
    }
    return true;
}

const std::string& scratchFolder()
{
    static const std::string folder = fuzz::makeTemporaryFolder();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> want = fuzz::referenceLines(text);

    const std::vector<std::string_view> lines = splitLines(text);
    expect(sameLines(lines, want), "splitLines gives the rule's lines");
    for (std::string_view line : lines) {
        expect(line.data() >= text.data() && line.data() + line.size() <= text.data() + text.size(),
            "lines are views into the text");
    }

    // Cut right after an LF (as a parallel conversion cuts a log), the parts give the same lines.
    std::size_t cuts = 0;
    for (std::size_t cut = text.find('\n'); cut != std::string_view::npos && cuts < 4;
         cut = text.find('\n', cut + 1), ++cuts) {
        std::vector<std::string_view> parts = splitLines(text.substr(0, cut + 1));
        const std::vector<std::string_view> rest = splitLines(text.substr(cut + 1));
        parts.insert(parts.end(), rest.begin(), rest.end());
        expect(sameLines(parts, want), "a text cut after an LF gives the same lines");
    }

    // Read from a file, as the chart builder reads logs and templates.
    const std::string logPath = scratchFolder() + "/log.csv";
    fuzz::writeWholeFile(logPath, text);
    const LineList read = LineList::read(logPath);
    expect(sameLines(read.lines(), want), "LineList::read gives the rule's lines");

    // Written with CR LF after every line and read again: the same lines.
    const std::string copyPath = scratchFolder() + "/copy.csv";
    writeLineList(copyPath, std::span(read.lines()));
    std::string expectedCopy;
    for (std::string_view line : want)
        expectedCopy.append(line).append("\r\n");
    const std::string copy = readWholeFile(copyPath);
    expect(copy == expectedCopy, "writeLineList writes every line followed by CR LF");
    expect(sameLines(splitLines(copy), want), "written lines read back unchanged");
    return 0;
}
