#include "chart/CreateHighChart.h"

#include "base/FileIo.h"
#include "base/InsertingFile.h"
#include "base/ReplacingFile.h"
#include "base/RetryingIo.h"
#include "chart/ChartError.h"
#include "chart/ChartTemplate.h"
#include "chart/LogText.h"
#include "chart/ProgramPaths.h"
#include "chart/ScriptValue.h"
#include "chart/SeriesText.h"

#include <algorithm>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnwick {

namespace {

// The chart page, written while the log converts so that the series text never has to be
// held whole. Its own failures (the template, the file, the date, a write) wait until the
// log has converted: a failing log line is reported first, as if the page came after.
class StreamedPage {
public:
    /// With `previous`, the series text begins with the earlier one of the page there.
    StreamedPage(const std::string& programFolder, const PageLayout* previous = nullptr)
        : path_(chartPagePath(programFolder))
        , previous_(previous)
    {
        try {
            template_.emplace(readChartTemplate(programFolder, &builtIn_));
            // An earlier page is rewritten in place from its series text's end on.
            if (!previous_)
                file_.emplace(path_);
        } catch (const Error&) {
            fault_ = std::current_exception();
        }
    }

    bool builtIn() const { return template_ && builtIn_; }
    /// The date the page's title names.
    const std::string& date() const { return date_; }

    void write(std::string_view series, const std::string& date)
    {
        if (!started_)
            start(date);
        // The earlier series text opened the series already.
        if (previous_ && !openDropped_) {
            openDropped_ = true;
            return;
        }
        if (parts_.size() == 2)
            putSeries(series);
        else if (parts_.size() > 2)
            held_.append(series);
    }

    /// Writes the rest of the page; commit() then puts it in place.
    void finish(const std::string& date)
    {
        if (!started_)
            start(date);
        for (const std::exception_ptr& fault : { dateFault_, fault_ })
            if (fault)
                std::rethrow_exception(fault);
        // What follows the one series text of an earlier page is there already.
        for (std::size_t i = 1; i < parts_.size() && !inserted_; ++i) {
            if (i > 1)
                put(held_.view());
            put(parts_[i]);
        }
        if (writeFault_)
            std::rethrow_exception(writeFault_);
        if (file_)
            file_->finishWriting();
    }

    void commit()
    {
        if (inserted_)
            inserted_->commit();
        else
            file_->commit();
    }

    PageLayout layout(std::size_t lines) const
    {
        PageLayout layout;
        layout.extendable = builtIn() && parts_.size() == 2;
        if (layout.extendable) {
            layout.seriesBegin = parts_[0].size();
            layout.seriesEnd = layout.seriesBegin + seriesBytes_;
            layout.pageSize = layout.seriesEnd + parts_[1].size();
        }
        layout.lines = lines;
        return layout;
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
        date_ = date;
        // The conversion only records plain dates; a first reading recorded elsewhere must
        // not carry anything else into the title's quoted text either.
        if (!isPlainDateText(date)) {
            dateFault_ = std::make_exception_ptr(Error("'" + date + "' cannot stand in the chart title"));
            return;
        }
        if (fault_)
            return;
        parts_ = pageParts(*template_, date);
        if (previous_)
            extendEarlierSeries();
        else
            put(parts_[0]);
    }

    // Opens the earlier page to write the added series text in place of its closing "],",
    // once it is checked to be the one laid out: around its series text it holds what this
    // page does. The page then ends as it did at every moment, until it is put back or kept.
    void extendEarlierSeries()
    {
        const PageLayout& p = *previous_;
        if (!builtIn() || parts_.size() != 2 || p.seriesEnd < p.seriesBegin + 3
            || p.seriesBegin != parts_[0].size() || p.pageSize != p.seriesEnd + parts_[1].size())
            throw StalePage();
        int fd = -1;
        try {
            fd = openWorkingFile(path_, O_RDONLY);
        } catch (const Error&) {
            throw StalePage();
        }
        std::string bytes;
        const auto readAt = [&](std::size_t at, std::size_t size) {
            bytes.resize(size);
            std::size_t got = 0;
            while (got < size) {
                const ssize_t done
                    = preadRetrying(fd, bytes.data() + got, size - got, static_cast<off_t>(at + got));
                if (done <= 0)
                    return false;
                got += static_cast<std::size_t>(done);
            }
            return true;
        };
        struct stat info { };
        const bool same = ::fstat(fd, &info) == 0 && static_cast<std::size_t>(info.st_size) == p.pageSize
            && readAt(0, p.seriesBegin + 1) && bytes == parts_[0] + "["
            && readAt(p.seriesEnd - 2, p.pageSize - p.seriesEnd + 2) && bytes == "]," + parts_[1];
        ::close(fd);
        if (!same)
            throw StalePage();
        try {
            inserted_.emplace(path_, static_cast<off_t>(p.seriesEnd - 2), parts_[1]);
        } catch (const Error&) {
            fault_ = std::current_exception();
            return;
        }
        seriesBytes_ = p.seriesEnd - 2 - p.seriesBegin;
    }

    void putSeries(std::string_view bytes)
    {
        seriesBytes_ += bytes.size();
        put(bytes);
    }

    void put(std::string_view bytes)
    {
        if (writeFault_)
            return;
        try {
            if (inserted_)
                inserted_->write(bytes);
            else if (file_)
                file_->write(bytes);
        } catch (const WriteError&) {
            writeFault_ = std::current_exception();
        }
    }

    std::string path_;
    const PageLayout* previous_;
    bool openDropped_ = false;
    std::size_t seriesBytes_ = 0;
    bool builtIn_ = false;
    std::optional<LineList> template_;
    std::optional<ReplacingFile> file_;
    std::optional<InsertingFile> inserted_; ///< an earlier page, rewritten from its series' end
    std::exception_ptr fault_;
    std::exception_ptr dateFault_;
    std::exception_ptr writeFault_;
    bool started_ = false;
    std::string date_;
    std::vector<std::string> parts_; // empty until started, and after a fault
    TextBuffer held_; // for a template with the series more than once
};

} // namespace

namespace {

// The series text of no reading: "[],".
constexpr std::size_t kEmptySeriesBytes = 3;

template<typename Text>
BuiltChart createFrom(const std::string& programFolder, Text&& text, const FirstReading& recorded,
    const ChartBuild& build, const PageLayout* previous = nullptr, const FastChart* previousFast = nullptr)
{
    BuiltChart chart;
    chart.first = recorded;
    try {
        StreamedPage page(programFolder, previous);
        ConversionOptions options;
        options.threads = build.threads;
        options.columns = build.fastChart && page.builtIn() && (!previous || previousFast);
        options.leaveOut = build.chartRest;
        options.control = build.control;
        if (previous)
            options.linesBefore = previous->lines;
        std::size_t seriesBytes = 0;
        ConvertedLog log = convertLog(
            std::forward<Text>(text), recorded,
            [&](std::string_view series, const FirstReading& first) {
                seriesBytes += series.size();
                page.write(series, first.date);
            },
            options);
        chart.first = std::move(log.first);
        // A chart the rest that left out every reading would be an empty chart that looks
        // like success; the page shown stays.
        const bool earlierReadings
            = previous && previous->seriesEnd - previous->seriesBegin > kEmptySeriesBytes;
        if (build.chartRest && !build.moreToCome && !log.leftOut.empty() && seriesBytes <= kEmptySeriesBytes
            && !earlierReadings)
            throw ChartError(nothingLeftToChart(log.leftOut.size()), chart.first);
        chart.leftOut = std::move(log.leftOut);
        // The last moment to stop: from here on the page is put in place.
        if (build.control)
            build.control->check();
        page.finish(chart.first.date);
        // Once the page is whole, so that what is put in place with it fails first.
        if (build.beforeCommit)
            build.beforeCommit();
        page.commit();

        chart.layout = page.layout(log.lines);

        std::string fastPage = log.plain ? page.pageWith(kColumnsReference) : std::string();
        if (!fastPage.empty()) {
            FastChart fast;
            fast.page = std::move(fastPage);
            fast.date = page.date();
            // The added readings go after the earlier chart's, which stays as it is.
            fast.columns = previousFast
                ? SharedColumns::joined(previousFast->columns, log.columns, build.threads)
                : SharedColumns(std::move(log.columns));
            fast.grewFrom = previousFast ? previousFast->id : 0;
            chart.fast = makeFastChart(
                std::move(fast), build.threads, previousFast ? &previousFast->encoding : nullptr);
        }
    } catch (const ChartError&) {
        throw;
    } catch (const Error& error) {
        throw ChartError(error.what(), chart.first);
    }
    return chart;
}

} // namespace

BuiltChart CreateHighChart(const std::string& programFolder, const std::string& logPath,
    const FirstReading& recorded, const ChartBuild& build)
{
    std::optional<LogStretches> log;
    try {
        log.emplace(logPath);
    } catch (const Error& error) {
        throw ChartError(error.what(), recorded);
    }
    // Read as it is converted, never held whole.
    return createFrom(programFolder, *log, recorded, build);
}

BuiltChart ExtendHighChart(const std::string& programFolder, const PageLayout& previous,
    const FastChart* previousFast, std::string_view addedText, const FirstReading& recorded,
    const ChartBuild& build)
{
    return createFrom(programFolder, addedText, recorded, build, &previous, previousFast);
}

BuiltChart CreateHighChartFromText(const std::string& programFolder, std::string_view logText,
    const FirstReading& recorded, const ChartBuild& build)
{
    return createFrom(programFolder, logText, recorded, build);
}

BuiltChart CreateHighChartFromText(const std::string& programFolder, TextStretches& logText,
    const FirstReading& recorded, const ChartBuild& build)
{
    return createFrom(programFolder, logText, recorded, build);
}

} // namespace tarnwick
