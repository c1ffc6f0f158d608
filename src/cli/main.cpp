// tarnwick-chart: builds the chart page from logs without the window, as Open and Add do.
#include "analysis/AnalyseBattery.h"
#include "analysis/ReportCsv.h"
#include "archive/ArchiveRange.h"
#include "base/Error.h"
#include "base/FolderPath.h"
#include "chart/ProgramPaths.h"
#include "cli/ArchiveTool.h"
#include "cli/PageOnlyDesktop.h"
#include "cli/ProgramArguments.h"
#include "cli/ReportHelper.h"
#include "commands/FilesPutBack.h"
#include "commands/LogCommands.h"
#include "commands/MergedLogFile.h"
#include "commands/RunState.h"
#include "commands/WorkingFiles.h"
#include "readings/NamedSeries.h"
#include "readings/ReadLogs.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kUsage
    = R"(Usage: tarnwick-chart [--folder DIR] [--chart-rest] [--events] [--days] [--battery KIND] LOG [LOG ...]
                      [--compare LOG ...]
       tarnwick-chart --archive ARCHIVE --import CARD [--battery KIND]
       tarnwick-chart --archive ARCHIVE --history [--battery KIND]
       tarnwick-chart --archive ARCHIVE --from DD/MM/YYYY --to DD/MM/YYYY [--events] [--days] [...]
       tarnwick-chart --report FILE.pdf [--folder DIR] [--chart-rest] [--battery KIND] LOG [LOG ...]
                      [--compare LOG ...]
       tarnwick-chart --report FILE.pdf --archive ARCHIVE --from DD/MM/YYYY --to DD/MM/YYYY [...]

Builds the battery voltage chart page from logger CSV logs ("dd/mm/yyyy hh:mm:ss,volts"),
exactly as the Tarnwick program does, and prints the page's path.

DIR plays the program folder (default: the current directory). The tool creates DIR and
DIR/js if they are missing and writes highstock.js and jquery.min.js into DIR/js unless
files of those names are already there. The first LOG is charted as File > Open does. Each further LOG is
added as Edit > Add does: the current log's lines followed by the added log's lines are
written to DIR/js/New.csv, which is then charted. The page is DIR/js/Battery-Volts.htm;
a file DIR/js/highchart-template.htm, if present, is used in place of the built-in
chart template.

On success the page's path is printed and the exit status is 0. On failure the error is
printed to standard error, the exit status is 1, and the page and DIR/js/New.csv are left
as they were.

With --events or --days nothing is written: what the battery did in the readings the chart
of those logs would show is printed instead of the page's path, as CSV with a header line:
--events one line per crank, low or flat spell, charge and gap
("kind,start,end,seconds,lowest_v,highest_v,rating"), --days one line per day
("day,readings,lowest_v,lowest_at,highest_v,mean_v,resting_v,charge_pct"); both: the events,
an empty line, the days. Notes on the answer go to standard error, among them a warning
when the readings do not look like those of the battery kind chosen. Each --compare LOG
(another logger's log, say the house battery's beside the starter's) is a series of its
own: the lines of every series are printed, each with a first field "series" naming it
(the log's file name; the first series' is the first LOG's).

With --report FILE.pdf the battery report of the logs is written as PDF, as File > Export
Report... writes it (the logs, what the battery did, the chart, the Events and Days
tables), by tarnwick-report, which is installed beside this program with the window; no
display is needed. FILE.pdf is written whole or not at all. With --archive, --from and --to
the report is of the archive's readings in those days, and its first page also says what
the archive's history says of them. With --compare LOG the report is of every series: the
first page gives each with its logs and what its battery did, the chart draws them all, and
the tables name each row's series first.

A line that cannot be charted (cut short, empty, garbage, or a value the page would refuse)
stops the chart and names the log and the line. With --chart-rest such lines are left out
instead, each listed on standard error as "left out: LOG, line N: problem"; the logs
themselves and DIR/js/New.csv keep every line.

The archive: --import copies every log (*.csv, *.txt) in the folder CARD into ARCHIVE
(made if missing) under a dated name, YYYYMMDD-hhmmss-NAME from its first reading, reads
the copy back and checks its SHA-256, and catalogues it; a line a log says whether it was
imported, skipped (its content is already there; a link, FIFO or device) or failed, and why.
The exit status is 1 when any failed. --history prints a line a day of the archive
("day,readings,weakest_start_v,resting_v,charge_pct,highest_charge_v,low_hours,glitches")
and what the days say of the battery and its charging on standard error. --from and --to
take the archive's logs with readings in those days, both whole, in place of LOGs: the page
of those logs, or with --events and --days what the battery did in those days.

Options:
  --archive DIR    the archive folder
  --import CARD    import the logs in the folder CARD into the archive
  --history        print the archive's days
  --from DAY       the first day of a range of the archive (DD/MM/YYYY)
  --to DAY         the last day of a range of the archive (DD/MM/YYYY)
  --folder DIR     the folder that holds js/ (the program folder)
  --chart-rest     leave out the lines that cannot be charted and chart the rest
  --events         print the events of the chart
  --days           print the day-by-day summary of the chart
  --report FILE    write the PDF report of the chart to FILE
  --battery KIND   flooded (the default; lead-acid is the same), agm or lifepo4
  --compare LOG    with --events, --days or --report: LOG as a series of its own beside the chart's
  --help           show this text
  --version        show the version
)";

struct Request {
    std::string folder = ".";
    std::vector<std::string> logs;
    std::vector<std::string> compared; ///< each a series of its own
    bool events = false;
    bool days = false;
    bool chartRest = false;
    tarnwick::BatteryKind battery = tarnwick::BatteryKind::flooded;
    std::string archive;
    std::string card;
    bool history = false;
    std::string from;
    std::string to;
    std::optional<std::pair<double, double>> span; ///< days of the archive, for --from and --to
};

// The program folder's form: absolute, without a trailing "/" except at the root.
std::string programFolderFrom(const std::string& folder)
{
    return tarnwick::withoutTrailingSlashes(std::filesystem::absolute(folder).lexically_normal().string());
}

std::vector<std::string> fullPathsOf(const std::vector<std::string>& logs)
{
    std::vector<std::string> fullPaths;
    for (const std::string& log : logs)
        fullPaths.push_back(std::filesystem::absolute(log).string());
    return fullPaths;
}

// The page of the logs; returns the damaged lines left out, when charting the rest.
std::vector<std::string> writeChartPage(
    const std::string& programFolder, const std::vector<std::string>& logs, bool chartRest)
{
    // DIR itself too, when it is missing; a failure shows as start-up's "Cannot create folder".
    std::error_code ignored;
    std::filesystem::create_directories(tarnwick::jsFolderPath(programFolder), ignored);
    tarnwick::SessionFiles files;
    tarnwick::startWorkingFiles(programFolder, files);

    // Nothing here shows the chart, so the readings are not wanted as columns.
    tarnwick::ChartBuild build;
    build.fastChart = false;
    build.chartRest = chartRest;
    tarnwick::RunState state;
    tarnwick::PageOnlyDesktop desktop;
    // A run that fails leaves the page and the merged log as the run before it left them.
    const std::string merged = tarnwick::mergedLogPath(programFolder);
    tarnwick::FilesPutBack before(
        { tarnwick::chartPagePath(programFolder), merged, tarnwick::mergedLengthPath(merged) });
    tarnwick::openAndAddLogs(programFolder, state, desktop, fullPathsOf(logs), false, build);
    before.keep();
    return desktop.leftOut;
}

// What the battery did in the readings the chart of the logs would hold, read without a page.
void printReport(const Request& request)
{
    tarnwick::ReadingOptions options;
    options.leaveOut = request.chartRest;
    // A series' logs each, the chart's own first; each series read, looked at and let go in turn.
    std::vector<std::vector<std::string>> series { fullPathsOf(request.logs) };
    for (const std::string& log : fullPathsOf(request.compared))
        series.push_back({ log });
    std::vector<std::string> names;
    std::vector<tarnwick::BatteryReport> reports;
    for (const std::vector<std::string>& logs : series) {
        tarnwick::Readings readings = tarnwick::readLogs(logs, options);
        if (request.span)
            readings = tarnwick::readingsOfDays(readings, request.span->first, request.span->second);
        for (const tarnwick::LineFault& line : readings.leftOut())
            std::fprintf(stderr, "left out: %s\n",
                tarnwick::logLineText(readings.parts(), line.line, line.message).c_str());
        names.push_back(tarnwick::seriesName({ tarnwick::LogPart { logs.front(), 0 } }));
        reports.push_back(tarnwick::analyseBattery(readings, request.battery));
    }
    // Without series compared the header and lines stay as they always were.
    const bool named = !request.compared.empty();
    std::vector<tarnwick::NamedReport> namedReports;
    for (std::size_t k = 0; k < reports.size(); ++k)
        namedReports.push_back({ names[k], &reports[k] });
    std::string out;
    if (request.events)
        out += named ? tarnwick::eventsCsv(namedReports) : tarnwick::eventsCsv(reports.front());
    if (request.events && request.days)
        out += '\n';
    if (request.days)
        out += named ? tarnwick::daysCsv(namedReports) : tarnwick::daysCsv(reports.front());
    std::fwrite(out.data(), 1, out.size(), stdout);
    for (std::size_t k = 0; k < reports.size(); ++k) {
        for (const std::string& note : reports[k].notes)
            std::fprintf(
                stderr, "tarnwick-chart: %s%s\n", named ? (names[k] + ": ").c_str() : "", note.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (tarnwick::handOverReport(argc, argv))
        return 1;
    Request request;
    tarnwick::ProgramArguments args(argc, argv);
    while (args.next()) {
        if (args.answersHelp("tarnwick-chart", kUsage))
            return 0;
        const std::string_view arg = args.current();
        constexpr bool spacedOnly = true;
        if (auto folder = args.value("--folder")) {
            request.folder = *folder;
        } else if (auto archive = args.value("--archive", spacedOnly)) {
            request.archive = *archive;
        } else if (auto card = args.value("--import", spacedOnly)) {
            request.card = *card;
        } else if (auto from = args.value("--from", spacedOnly)) {
            request.from = *from;
        } else if (auto to = args.value("--to", spacedOnly)) {
            request.to = *to;
        } else if (arg == "--history") {
            request.history = true;
        } else if (arg == "--chart-rest") {
            request.chartRest = true;
        } else if (arg == "--events") {
            request.events = true;
        } else if (arg == "--days") {
            request.days = true;
        } else if (auto log = args.value("--compare")) {
            request.compared.push_back(*log);
        } else if (auto name = args.value("--battery")) {
            const auto kind = tarnwick::batteryKindOption("tarnwick-chart", *name);
            if (!kind)
                return 2;
            request.battery = *kind;
        } else if (arg == "--") {
            const std::vector<std::string> logs = args.rest();
            request.logs.insert(request.logs.end(), logs.begin(), logs.end());
        } else if (arg.starts_with("-") && arg != "-") {
            std::fprintf(stderr, "tarnwick-chart: unknown option %s\n\n%s", arg.data(), kUsage.data());
            return 2;
        } else {
            request.logs.emplace_back(arg);
        }
    }
    const bool range = !request.from.empty() || !request.to.empty();
    const bool archiveWork = !request.card.empty() || request.history || range;
    if (request.archive.empty()
            ? archiveWork || request.logs.empty()
            : !request.logs.empty() || !archiveWork || (!request.card.empty() + request.history + range) > 1
                || (range && (request.from.empty() || request.to.empty()))) {
        std::fprintf(stderr, "%s", kUsage.data());
        return 2;
    }
    if (!request.compared.empty() && !request.events && !request.days) {
        // The page file holds the first series alone: a comparison is only printed or reported.
        std::fprintf(stderr, "tarnwick-chart: --compare goes with --events, --days or --report\n");
        return 2;
    }

    try {
        if (!request.card.empty())
            return tarnwick::importCardTool(request.archive, request.card, request.battery);
        if (request.history)
            return tarnwick::historyTool(request.archive, request.battery);
        if (range) {
            request.span = tarnwick::dayRange(request.from, request.to);
            request.logs = tarnwick::archiveRangeLogs(request.archive, *request.span);
        }
        if (request.events || request.days) {
            printReport(request);
            return 0;
        }
        const std::string programFolder = programFolderFrom(request.folder);
        for (const std::string& line : writeChartPage(programFolder, request.logs, request.chartRest))
            std::fprintf(stderr, "left out: %s\n", line.c_str());
        std::printf("%s\n", tarnwick::chartPagePath(programFolder).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", tarnwick::errorBoxText(e.what()).c_str());
        return 1;
    }
}
