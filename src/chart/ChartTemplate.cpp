#include "chart/ChartTemplate.h"

#include "base/FileIo.h"
#include "base/ReplacingFile.h"
#include "base/Resource.h"
#include "chart/ProgramPaths.h"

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

std::string replaceAll(std::string_view text, std::string_view marker, std::string_view by)
{
    std::string result;
    forEachStretch(
        text, marker, [&](std::string_view stretch) { result += stretch; }, [&] { result += by; });
    return result;
}

LineList readChartTemplate(const std::string& programFolder, bool* builtIn)
{
    const std::string overridePath = overrideTemplatePath(programFolder);
    const bool overridden = fileExists(overridePath);
    if (builtIn)
        *builtIn = !overridden;
    if (overridden)
        return LineList::read(overridePath);
    return LineList(std::string(findResource("HIGHTEMPLATE")));
}

std::string replacePlaceholders(std::string_view line, const PageValues& values)
{
    if (!hasMarkers(line))
        return std::string(line);
    return replaceAll(replaceBeforeData(line, values.date), kDataMarker, values.series);
}

std::vector<std::string> pageParts(const LineList& chartTemplate, std::string_view date)
{
    std::vector<std::string> parts(1);
    for (std::string_view line : chartTemplate.lines()) {
        if (!hasMarkers(line)) {
            parts.back() += line;
        } else {
            forEachStretch(
                replaceBeforeData(line, date), kDataMarker,
                [&](std::string_view stretch) { parts.back() += stretch; }, [&] { parts.emplace_back(); });
        }
        parts.back() += "\r\n";
    }
    return parts;
}

void writeChartPage(const std::string& pagePath, const LineList& chartTemplate, const PageValues& values)
{
    ReplacingFile page(pagePath);
    const std::vector<std::string> parts = pageParts(chartTemplate, values.date);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0)
            page.write(values.series);
        page.write(parts[i]);
    }
    page.commit();
}

} // namespace tarnwick
