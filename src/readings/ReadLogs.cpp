#include "readings/ReadLogs.h"

#include "chart/ChartError.h"
#include "chart/LogText.h"
#include "chart/SeriesText.h"
#include "chart/SeriesTextReader.h"

#include <utility>

namespace tarnwick {

namespace {

// The series text of no reading: "[],".
constexpr std::size_t kEmptySeriesBytes = 3;

struct LogReadings {
    ChartColumns columns;
    ConvertedLog converted;
    bool anyReading = false;
};

// One log's readings, its lines numbered on from `options.linesBefore`. The fast road's
// columns where every line has the plain form, else its series text read back as the
// page's script reads it.
LogReadings readLog(const std::string& path, ConversionOptions options)
{
    LogReadings log;
    std::size_t seriesBytes = 0;
    {
        LogStretches text(path);
        options.columns = true;
        log.converted = convertLog(
            text, {}, [&](std::string_view series, const FirstReading&) { seriesBytes += series.size(); },
            options);
    }
    log.anyReading = seriesBytes > kEmptySeriesBytes;
    if (log.converted.plain) {
        log.columns = std::move(log.converted.columns);
        return log;
    }
    SeriesTextReader reader;
    LogStretches text(path);
    options.columns = false;
    convertLog(
        text, {}, [&](std::string_view series, const FirstReading&) { reader.feed(series); }, options);
    log.columns = reader.finish();
    return log;
}

void append(std::vector<double>& to, std::vector<double>&& from)
{
    if (to.empty())
        to = std::move(from);
    else
        to.insert(to.end(), from.begin(), from.end());
}

} // namespace

Readings readLogs(const std::vector<std::string>& logs, const ReadingOptions& options)
{
    ReadingColumns columns;
    std::vector<LogPart> parts;
    std::vector<LineFault> leftOut;
    bool anyReading = false;
    ConversionOptions conversion;
    conversion.threads = options.threads;
    conversion.leaveOut = options.leaveOut;
    conversion.control = options.control;
    for (const std::string& path : logs) {
        parts.push_back({ path, 0 });
        LogReadings log;
        try {
            log = readLog(path, conversion);
        } catch (const ChartError& error) {
            if (error.line() == 0)
                throw;
            throw Error(logLineText(parts, error.line(), error.lineMessage()));
        }
        parts.back().lines = log.converted.lines - conversion.linesBefore;
        conversion.linesBefore = log.converted.lines;
        append(columns.times, std::move(log.columns.times));
        append(columns.volts, std::move(log.columns.volts));
        leftOut.insert(leftOut.end(), std::make_move_iterator(log.converted.leftOut.begin()),
            std::make_move_iterator(log.converted.leftOut.end()));
        anyReading = anyReading || log.anyReading;
    }
    if (!leftOut.empty() && !anyReading)
        throw Error(nothingLeftToChart(leftOut.size()));
    return Readings(std::move(columns), std::move(parts), std::move(leftOut));
}

Readings chartReadings(std::shared_ptr<const FastChart> chart)
{
    const SharedColumns& columns = chart->columns;
    return Readings(std::move(chart), columns.times(), columns.volts());
}

} // namespace tarnwick
