#include "chart/ChartTemplate.h"

#include "PlaceholderValues.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "base/Resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

std::string trimmed(std::string_view line)
{
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(line.substr(first, line.find_last_not_of(" \t") - first + 1));
}

TEST(BuiltInTemplate, PlainAsciiWithCrLfOnEveryLine)
{
    const std::string_view text = findResource("HIGHTEMPLATE");
    ASSERT_TRUE(text.ends_with("</html>\r\n \r\n"));
    EXPECT_TRUE(text.starts_with("<html>\r\n"));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        ASSERT_TRUE(c < 0x80 && c != 0) << "byte " << i;
        if (c == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "lone LF at " << i;
        }
        if (c == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "lone CR at " << i;
        }
    }
    EXPECT_EQ(text.find("</p>"), std::string_view::npos);
    EXPECT_EQ(text.find("</div>"), std::string_view::npos);
}

TEST(BuiltInTemplate, HoldsItsElementsAndMembersInOrder)
{
    // Each entry is a whole line (indentation aside), in the order they must come.
    const std::vector<std::string> expected {
        "<html>",
        "<head>",
        "<meta charset=\"utf-8\" http-equiv=\"X-UA-Compatible\" content=\"IE=edge\" />",
        "<title>%%TITLE%%</title>",
        "",
        "<script src=\"jquery.min.js\"></script>",
        "<script src=\"highstock.js\"></script>",
        "",
        "</head>",
        "<body>",
        "",
        "<p>",
        "<div id=\"container\" style=\"width: 100%; max-width: 1000px; height:420px; margin: auto;\">",
        "",
        "<script type=\"text/javascript\">",
        "$(function() {",
        "$('#container').highcharts('StockChart', {",
        "plotOptions: {",
        "series: {",
        "animation: false",
        "xAxis: {",
        "minRange: 0,",
        "gridLineWidth: %%VGRID%%,",
        "gridLineColor: '#F0F0F0',",
        "yAxis: [{ //Primary Axis - Left Axis",
        "alignTicks: true,",
        "tickInterval: %%TICKINTERVAL%%,",
        "offset: 30,",
        "labels: {",
        "format: '{value: .1f}v',",
        "style: {",
        "color: '#00F'",
        "title: {",
        "text: 'Battery Volts',",
        "style: {",
        "color: '#00F'",
        "},", // after title
        "},", // after the axis object
        "title: {",
        "text: 'Battery voltage - %%DATE%%'",
        "legend: {",
        "layout: 'vertical',",
        "align: 'left',",
        "x: 120,",
        "verticalAlign: 'top',",
        "y: 80,",
        "floating: true,",
        "backgroundColor: '#FFFFFF'",
        "rangeSelector: {",
        "enabled: false",
        "series: [{",
        "name: 'Volts',",
        "data: %%DATA%%",
        "lineWidth: 1,",
        "tooltip: {",
        "valueDecimals: 2",
        "color: '#00F'",
        "}],",
        "});",
        "});",
        "</script>",
        "</body>",
        "</html>",
        "",
    };
    const LineList list(std::string(findResource("HIGHTEMPLATE")));
    const auto& lines = list.lines();
    std::size_t at = 0;
    for (const auto& want : expected) {
        while (at < lines.size() && trimmed(lines[at]) != want)
            ++at;
        ASSERT_LT(at, lines.size()) << "missing, or out of order: " << want;
        ++at;
    }
    // The exact blank lines: two blanks after <body>, a tab and three blanks after <p>, one blank last.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  "), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<p>\t   "), lines.end());
    EXPECT_EQ(lines.back(), " ");
    // The data member's line ends with its placeholder; the next member starts the next line.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("%%DATA%%") != std::string_view::npos) {
            EXPECT_TRUE(lines[i].ends_with("%%DATA%%"));
            EXPECT_TRUE(trimmed(lines[i + 1]).starts_with("lineWidth"));
        }
    }
}

TEST(Placeholders, Replacement)
{
    namespace fixed = test::placeholders;
    const PageValues values { "21/02/2020", "[[1,2],]," };
    const struct {
        std::string line;
        std::string page;
    } cases[] = {
        { "<title>%%TITLE%%</title>", "<title>" + std::string(fixed::kTitle) + "</title>" },
        { "tickInterval: %%TICKINTERVAL%%,", "tickInterval: " + std::string(fixed::kTickInterval) + "," },
        { "gridLineWidth: %%VGRID%%,", "gridLineWidth: " + std::string(fixed::kVGrid) + "," },
        { "text: 'Battery voltage - %%DATE%%'", "text: 'Battery voltage - 21/02/2020'" },
        { "data: %%DATA%%", "data: [[1,2],]," },
        { "no markers here", "no markers here" },
        { "100%% sure %%", "100%% sure %%" },
        { "%%date%% %%Data%% %%title%%", "%%date%% %%Data%% %%title%%" },
        { "%%DATE%%-%%DATE%%", "21/02/2020-21/02/2020" },
        { "%%%DATE%%%", "%21/02/2020%" },
        { "%%VGRID%%VGRID%%", std::string(fixed::kVGrid) + "VGRID%%" },
        { "%%DATE", "%%DATE" },
        { "%%TITLE%%%%TICKINTERVAL%%%%VGRID%%%%DATE%%%%DATA%%",
            std::string(fixed::kTitle) + std::string(fixed::kTickInterval) + std::string(fixed::kVGrid)
                + "21/02/2020[[1,2],]," },
        // Earlier replacements do not scan what later ones insert, and the reverse does.
        { "%%%%DATA%%DATE%%", "%%%%DATA21/02/2020" },
        { "%%TICK%%VGRID%%INTERVAL%%", "%%TICK" + std::string(fixed::kVGrid) + "INTERVAL%%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(replacePlaceholders(c.line, values), c.page) << c.line;

    // What one replacement inserts, the later ones scan; the series is never scanned.
    EXPECT_EQ(replacePlaceholders("%%DATE%%", { "%%TITLE%%|%%DATA%%", "S" }), "%%TITLE%%|S");
    EXPECT_EQ(replacePlaceholders("%%DATA%%", { "D", "[%%DATA%%%%DATE%%]" }), "[%%DATA%%%%DATE%%]");
}

TEST(Placeholders, WrittenPageMatchesLineByLineReplacement)
{
    test::TempFolder folder;
    const LineList chartTemplate(test::readFile(test::fixture("chart/override-template.htm")));
    const PageValues values { "1/2/2020", "[[Date.UTC(2020,01,1,9,05),12.5],]," };
    writeChartPage(folder / "page.htm", chartTemplate, values);
    std::string expected;
    for (auto line : chartTemplate.lines())
        expected += replacePlaceholders(line, values) + "\r\n";
    EXPECT_EQ(test::readFile(folder / "page.htm"), expected);
}

} // namespace
} // namespace tarnwick
