#include "chart/CreateHighChart.h"

#include "base/FileIo.h"
#include "base/ReplacingFile.h"
#include "chart/ChartError.h"
#include "chart/ChartTemplate.h"
#include "chart/LogText.h"
#include "chart/ProgramPaths.h"
#include "chart/ScriptValue.h"
#include "chart/SeriesText.h"

#include <exception>
#include <optional>
#include <vector>

namespace tarnwick {

namespace {

// The chart page, written while the log converts so that the series text never has to be
// held whole. Its own failures (the template, the file, the date, a write) wait until the
// log has converted: a failing log line is reported first, as if the page came after.
class StreamedPage {
public:
    explicit StreamedPage(const std::string& programFolder)
    {
        try {
            template_.emplace(readChartTemplate(programFolder, &builtIn_));
            file_.emplace(chartPagePath(programFolder));
        } catch (const Error&) {
            fault_ = std::current_exception();
        }
    }

    bool builtIn() const { return template_ && builtIn_; }

    void write(std::string_view series, const std::string& date)
    {
        if (!started_)
            start(date);
        if (parts_.size() == 2)
            put(series);
        else if (parts_.size() > 2)
            held_.append(series);
    }

    void finish(const std::string& date)
    {
        if (!started_)
            start(date);
        for (const std::exception_ptr& fault : { dateFault_, fault_ })
            if (fault)
                std::rethrow_exception(fault);
        for (std::size_t i = 1; i < parts_.size(); ++i) {
            if (i > 1)
                put(held_.view());
            put(parts_[i]);
        }
        if (writeFault_)
            std::rethrow_exception(writeFault_);
        file_->commit();
    }

    /// The page as written, its one series text swapped for `series`; empty for a page
    /// without exactly one.
    std::string pageWith(std::string_view series) const
    {
        return parts_.size() == 2 ? parts_[0] + std::string(series) + parts_[1] : std::string();
    }

private:
    // Once the recorded date is final, before the first series text.
    void start(const std::string& date)
    {
        started_ = true;
        // The conversion only records plain dates; a first reading recorded elsewhere must
        // not carry anything else into the title's quoted text either.
        if (!isPlainDateText(date)) {
            dateFault_ = std::make_exception_ptr(Error("'" + date + "' cannot stand in the chart title"));
            return;
        }
        if (fault_)
            return;
        parts_ = pageParts(*template_, date);
        put(parts_[0]);
    }

    void put(std::string_view bytes)
    {
        if (writeFault_)
            return;
        try {
            file_->write(bytes);
        } catch (const WriteError&) {
            writeFault_ = std::current_exception();
        }
    }

    bool builtIn_ = false;
    std::optional<LineList> template_;
    std::optional<ReplacingFile> file_;
    std::exception_ptr fault_;
    std::exception_ptr dateFault_;
    std::exception_ptr writeFault_;
    bool started_ = false;
    std::vector<std::string> parts_; // empty until started, and after a fault
    TextBuffer held_; // for a template with the series more than once
};

} // namespace

BuiltChart CreateHighChart(const std::string& programFolder, const std::string& logPath,
    const FirstReading& recorded, const ChartBuild& build)
{
    BuiltChart chart;
    chart.first = recorded;
    try {
        FileText logText = loadLogText(logPath);

        StreamedPage page(programFolder);
        ConversionOptions options;
        options.threads = build.threads;
        options.columns = build.fastChart && page.builtIn();
        options.leaveOut = build.chartRest;
        // The log's text is let go as it is converted, before the page is finished.
        ConvertedLog log = convertLog(
            std::move(logText), recorded,
            [&](std::string_view series, const FirstReading& first) { page.write(series, first.date); },
            options);
        chart.first = std::move(log.first);
        chart.leftOut = std::move(log.leftOut);
        page.finish(chart.first.date);

        std::string fastPage = log.plain ? page.pageWith(kColumnsReference) : std::string();
        if (!fastPage.empty())
            chart.fast = std::make_shared<const FastChart>(
                FastChart { std::move(fastPage), std::move(log.columns) });
    } catch (const ChartError&) {
        throw;
    } catch (const Error& error) {
        throw ChartError(error.what(), chart.first);
    }
    return chart;
}

} // namespace tarnwick
