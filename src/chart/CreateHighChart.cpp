#include "chart/CreateHighChart.h"

#include "chart/ChartTemplate.h"
#include "chart/Error.h"
#include "chart/FileIo.h"
#include "chart/LogText.h"
#include "chart/ProgramPaths.h"
#include "chart/ScriptValue.h"
#include "chart/SeriesText.h"

namespace tarnwick {

std::shared_ptr<const FastChart> CreateHighChart(
    const std::string& programFolder, const std::string& logPath, RunState& state)
{
    TextBuffer series = [&] {
        // The log's text is let go as soon as it is converted, before the page is written.
        const std::string logText = readLogText(logPath);
        return buildSeriesText(logText, state);
    }();

    // The conversion only records plain dates; a run state filled elsewhere must not
    // carry anything else into the title's quoted text either.
    if (!isPlainDateText(state.FirstReadingDate))
        throw Error("'" + state.FirstReadingDate + "' cannot stand in the chart title");

    const LineList chartTemplate = readChartTemplate(programFolder);
    writeChartPage(chartPagePath(programFolder), chartTemplate, { state.FirstReadingDate, series.view() });
    return nullptr;
}

} // namespace tarnwick
