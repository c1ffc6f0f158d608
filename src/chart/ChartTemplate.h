#pragma once

#include "chart/LineList.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// What the template's placeholders are replaced by.
struct PageValues {
    std::string_view date; ///< for "%%DATE%%": FirstReadingDate
    std::string_view series; ///< for "%%DATA%%": the series text
};

/// The override template `js/highchart-template.htm` when a file (not a folder) of that
/// name exists, else the built-in HIGHTEMPLATE; throws "Cannot open file" for an override
/// that cannot be read. `builtIn`, if given, tells which it was.
LineList readChartTemplate(const std::string& programFolder, bool* builtIn = nullptr);

/// `text` with every `marker`, found left to right, replaced by `by`.
std::string replaceAll(std::string_view text, std::string_view marker, std::string_view by);

/// `line` with, when it holds "%%", every "%%TITLE%%", "%%TICKINTERVAL%%", "%%VGRID%%",
/// "%%DATE%%" and "%%DATA%%" replaced, one placeholder after the other.
std::string replacePlaceholders(std::string_view line, const PageValues& values);

/// The page around its series text: every template line, placeholders but "%%DATA%%"
/// replaced, followed by CR LF, cut where a series text goes. The page is part 0, the
/// series, part 1, the series, ..., the last part; a template without "%%DATA%%" gives one.
std::vector<std::string> pageParts(const LineList& chartTemplate, std::string_view date);

/// Writes the chart page at `pagePath`: every template line, placeholders replaced,
/// followed by CR LF. The series text goes straight to the file, never copied. Like any
/// line list, the page replaces the earlier one only once written whole.
void writeChartPage(const std::string& pagePath, const LineList& chartTemplate, const PageValues& values);

} // namespace tarnwick
