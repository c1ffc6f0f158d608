// The whole chart build on any bytes, through files as the program does it: the log is
// written into a program folder with a js folder, and CreateHighChart runs with no first
// reading recorded. It ends in a page whose data line is a safe series text and whose title
// holds a safe date, or in one of the conversion's messages with the previous page left
// as it was. Bytes after "\0TPL\0" become an override template instead of the log.
#include "FuzzChecks.h"
#include "base/FileIo.h"
#include "chart/ChartError.h"
#include "chart/CreateHighChart.h"
#include "chart/ProgramPaths.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

using namespace tarnwick;
using tarnwick::fuzz::expect;

namespace {

constexpr std::string_view kTemplateMark { "\0TPL\0", 5 };
constexpr std::string_view kPreviousPage = "the page of the call before\r\n";

struct Folder {
    std::string program;
    std::string log;
    std::string page;
    std::string overrideTemplate;
};

const Folder& folder()
{
    static const Folder paths = [] {
        Folder f;
        f.program = fuzz::makeTemporaryFolder();
        std::filesystem::create_directory(jsFolderPath(f.program));
        f.log = f.program + "/log.csv";
        f.page = chartPagePath(f.program);
        f.overrideTemplate = overrideTemplatePath(f.program);
        return f;
    }();
    return paths;
}

struct Result {
    bool paged = false;
    std::string text; // the page, or the error message
    bool operator==(const Result&) const = default;
};

// Builds after `first`, which takes the first reading as it then stands.
Result build(FirstReading& first, std::shared_ptr<const FastChart>* fast = nullptr)
{
    fuzz::writeWholeFile(folder().page, kPreviousPage);
    try {
        BuiltChart chart = CreateHighChart(folder().program, folder().log, first);
        first = std::move(chart.first);
        if (fast)
            *fast = std::move(chart.fast);
    } catch (const ChartError& e) {
        first = e.first();
        const std::string message = e.what();
        const fuzz::Outcome outcome = fuzz::classifyMessage(message);
        // The files are all in place, so only the log's content can fail the build (a
        // UTF-16 log too, when a character does not fit in 8 bits).
        const bool wideLog = outcome == fuzz::Outcome::CannotOpen
            && message.ends_with(". UTF-16 text with characters beyond 8 bits");
        expect(outcome == fuzz::Outcome::ListIndex || outcome == fuzz::Outcome::NotInteger
                || outcome == fuzz::Outcome::NotPlainValue || wideLog,
            "known message: " + message);
        expect(readWholeFile(folder().page) == kPreviousPage, "a failed build leaves the previous page");
        return { false, message };
    }
    return { true, readWholeFile(folder().page) };
}

void checkOverridePage(std::string_view page, std::string_view chartTemplate)
{
    const std::vector<std::string_view> templateLines = fuzz::referenceLines(chartTemplate);
    std::size_t start = 0;
    for (std::string_view line : templateLines) {
        const std::size_t end = page.find("\r\n", start);
        expect(end != std::string_view::npos, "override page: a line for every template line");
        if (line.find("%%") == std::string_view::npos)
            expect(page.substr(start, end - start) == line, "override page: lines without '%%' unchanged");
        start = end + 2;
    }
    expect(start == page.size(), "override page: nothing after the last line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = input.find(kTemplateMark);
    const std::string_view log = input.substr(0, mark);
    const bool overridden = mark != std::string_view::npos;
    const std::string_view chartTemplate = overridden ? input.substr(mark + kTemplateMark.size()) : "";

    fuzz::writeWholeFile(folder().log, log);
    if (overridden)
        fuzz::writeWholeFile(folder().overrideTemplate, chartTemplate);
    else
        std::filesystem::remove(folder().overrideTemplate);

    FirstReading first;
    std::shared_ptr<const FastChart> fast;
    const Result result = build(first, &fast);
    expect(!fast || (result.paged && !overridden), "a fast chart only for a page of the built-in template");
    expect(fuzz::isSafeDate(first.date), "recorded date is safe");
    if (result.paged) {
        if (overridden) {
            checkOverridePage(result.text, chartTemplate);
        } else {
            std::size_t points = 0;
            const std::string_view series = fuzz::checkBuiltInPage(result.text, first.date);
            fuzz::isSafeSeries(series, &points);
            if (fast) {
                const std::size_t at = result.text.find(series);
                expect(fast->page
                        == result.text.substr(0, at) + std::string(kColumnsReference)
                            + result.text.substr(at + series.size()),
                    "fast page: the page with its series swapped");
                expect(
                    fuzz::columnsMatchSeries(series, fast->columns), "fast chart: columns hold the points");
            }
            expect((points == 0) == first.time.empty(), "a reading recorded exactly when there is one");
        }
    }

    // An Add of the same log keeps the first reading: the same page or the same message.
    if (!first.time.empty()) {
        FirstReading added = first;
        expect(build(added) == result, "same outcome with the reading already recorded");
        expect(added == first, "a recorded reading is kept");
    }
    return 0;
}
