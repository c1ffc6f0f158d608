#include "chart/ChartTemplate.h"

#include "chart/FileIo.h"
#include "chart/ProgramPaths.h"
#include "chart/ReplacingFile.h"
#include "chart/Resource.h"

namespace tarnwick {

namespace {

constexpr std::string_view kDataMarker = "%%DATA%%";

// Calls onText for the stretches of `text` between the non-overlapping occurrences of
// `marker`, found left to right, and onMarker in place of each occurrence.
template<class OnText, class OnMarker>
void forEachStretch(std::string_view text, std::string_view marker, OnText onText, OnMarker onMarker)
{
    for (std::size_t found; (found = text.find(marker)) != std::string_view::npos;) {
        onText(text.substr(0, found));
        onMarker();
        text.remove_prefix(found + marker.size());
    }
    onText(text);
}

std::string replaceAll(std::string_view text, std::string_view marker, std::string_view by)
{
    std::string result;
    forEachStretch(
        text, marker, [&](std::string_view stretch) { result += stretch; }, [&] { result += by; });
    return result;
}

// The first four replacements; "%%DATA%%" comes last so that callers can stream the series.
std::string replaceBeforeData(std::string_view line, std::string_view date)
{
    std::string text = replaceAll(line, "%%TITLE%%", "Battery Voltage over Time");
    text = replaceAll(text, "%%TICKINTERVAL%%", "0.5");
    text = replaceAll(text, "%%VGRID%%", "1");
    return replaceAll(text, "%%DATE%%", date);
}

bool hasMarkers(std::string_view line)
{
    return line.find("%%") != std::string_view::npos;
}

} // namespace

LineList readChartTemplate(const std::string& programFolder)
{
    const std::string overridePath = overrideTemplatePath(programFolder);
    if (fileExists(overridePath))
        return LineList::read(overridePath);
    return LineList(std::string(findResource("HIGHTEMPLATE")));
}

std::string replacePlaceholders(std::string_view line, const PageValues& values)
{
    if (!hasMarkers(line))
        return std::string(line);
    return replaceAll(replaceBeforeData(line, values.date), kDataMarker, values.series);
}

void writeChartPage(const std::string& pagePath, const LineList& chartTemplate, const PageValues& values)
{
    ReplacingFile page(pagePath);
    for (std::string_view line : chartTemplate.lines()) {
        if (!hasMarkers(line)) {
            page.write(line);
        } else {
            forEachStretch(
                replaceBeforeData(line, values.date), kDataMarker,
                [&](std::string_view stretch) { page.write(stretch); }, [&] { page.write(values.series); });
        }
        page.write("\r\n");
    }
    page.commit();
}

} // namespace tarnwick
