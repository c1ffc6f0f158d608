// tarnwick-report: writes the PDF report of logs without a window, for tarnwick-chart --report.
#include "analysis/BatteryKind.h"
#include "app/ArchiveReport.h"
#include "archive/ArchiveRange.h"
#include "base/Error.h"
#include "cli/ArchiveTool.h"
#include "cli/ProgramArguments.h"
#include "platform/BrowserView.h"
#include "platform/ReportPrinter.h"
#include "readings/LogPart.h"
#include "readings/NamedSeries.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kUsage
    = R"(Usage: tarnwick-report --report FILE.pdf [--folder DIR] [--chart-rest] [--battery KIND] LOG [LOG ...]
                       [--compare LOG ...]
       tarnwick-report --report FILE.pdf --archive ARCHIVE --from DD/MM/YYYY --to DD/MM/YYYY [...]

Writes the battery report of the logs as PDF, as File > Export Report... in Tarnwick does:
the span, the logs with their first and last reading and SHA-256, the battery kind and
what the battery did; the chart drawn as Tarnwick draws it, with its event marks; the
Events and Days tables. tarnwick-chart --report runs this program. No display is needed.

With --archive, --from and --to the report is of the archive's readings in those days, both
whole, and its first page says what the archive's history says of them.

Each --compare LOG is a series of its own beside the chart's, as View > Compare with Log...
draws it: the first page gives each series (named by its log's file name, the chart's own
by its first LOG) with its logs and what its battery did, the chart draws every series, and
the Events and Days tables name each row's series first.

DIR is the program folder whose js/highchart-template.htm, if present, shapes the chart
(default: the current directory). FILE.pdf is written whole or not at all.

Options:
  --report FILE    the PDF to write
  --folder DIR     the folder that holds js/ (the program folder)
  --archive DIR    the archive folder
  --from DAY       the first day of the archive's range (DD/MM/YYYY)
  --to DAY         the last day of the archive's range (DD/MM/YYYY)
  --chart-rest     leave out the lines that cannot be charted and chart the rest
  --battery KIND   flooded (the default; lead-acid is the same), agm or lifepo4
  --compare LOG    LOG as a series of its own beside the chart's
  --help           show this text
  --version        show the version
)";

struct Request {
    std::string target;
    std::string folder = ".";
    std::vector<std::string> logs;
    std::vector<std::string> compared; ///< each a series of its own
    std::string archive;
    std::string from;
    std::string to;
    bool chartRest = false;
    tarnwick::BatteryKind battery = tarnwick::BatteryKind::flooded;
};

// Returns the exit status for a request that cannot run, else -1.
int parse(int argc, char** argv, Request& request)
{
    tarnwick::ProgramArguments args(argc, argv);
    while (args.next()) {
        if (args.answersHelp("tarnwick-report", kUsage))
            return 0;
        const std::string_view arg = args.current();
        if (auto target = args.value("--report")) {
            request.target = *target;
        } else if (auto folder = args.value("--folder")) {
            request.folder = *folder;
        } else if (auto archive = args.value("--archive")) {
            request.archive = *archive;
        } else if (auto from = args.value("--from")) {
            request.from = *from;
        } else if (auto to = args.value("--to")) {
            request.to = *to;
        } else if (auto log = args.value("--compare")) {
            request.compared.push_back(*log);
        } else if (arg == "--chart-rest") {
            request.chartRest = true;
        } else if (auto name = args.value("--battery")) {
            const auto kind = tarnwick::batteryKindOption("tarnwick-report", *name);
            if (!kind)
                return 2;
            request.battery = *kind;
        } else if (arg == "--") {
            const std::vector<std::string> logs = args.rest();
            request.logs.insert(request.logs.end(), logs.begin(), logs.end());
        } else if (arg.starts_with("-") && arg != "-") {
            std::fprintf(
                stderr, "tarnwick-report: %s cannot go with --report\n\n%s", arg.data(), kUsage.data());
            return 2;
        } else {
            request.logs.emplace_back(arg);
        }
    }
    const bool range = !request.archive.empty() || !request.from.empty() || !request.to.empty();
    const bool wholeRange = !request.archive.empty() && !request.from.empty() && !request.to.empty();
    if (request.target.empty() || (range ? !wholeRange || !request.logs.empty() : request.logs.empty())) {
        std::fprintf(stderr, "%s", kUsage.data());
        return 2;
    }
    return -1;
}

QtMessageHandler qtHandler = nullptr;

void quietOffScreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("No suitable graphics backend found")))
        return;
    qtHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    Request request;
    if (const int status = parse(argc, argv, request); status >= 0)
        return status;
    // No display is needed: the pages are drawn off screen, in software, which the web
    // engine's notes that it has no graphics card to draw with need not say.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        qtHandler = qInstallMessageHandler(quietOffScreen);
    }
    tarnwick::BrowserView::prepareApplication();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    try {
        std::vector<std::string> logs;
        for (const std::string& log : request.logs)
            logs.push_back(std::filesystem::absolute(log).string());
        std::optional<std::pair<double, double>> days;
        if (!request.archive.empty()) {
            days = tarnwick::dayRange(request.from, request.to);
            logs = tarnwick::archiveRangeLogs(request.archive, *days);
        }
        const auto first = [&] {
            if (!days)
                return tarnwick::makeReport(logs, request.battery, request.chartRest);
            return tarnwick::makeArchiveReport(
                request.archive, days->first, days->second, logs, request.battery, request.chartRest, true);
        };
        // Named as tarnwick-chart --events --compare names them.
        std::vector<tarnwick::ComparedLogs> compared;
        for (const std::string& log : request.compared) {
            const std::string path = std::filesystem::absolute(log).string();
            compared.push_back({ tarnwick::seriesName({ { path, 0 } }), { path } });
        }
        std::function<tarnwick::Readings(const tarnwick::Readings&)> keep;
        if (days)
            keep = [range = *days](const tarnwick::Readings& all) {
                return tarnwick::readingsOfDays(all, range.first, range.second);
            };
        const tarnwick::Report report = compared.empty()
            ? first()
            : tarnwick::makeComparedReport(first, tarnwick::seriesName({ { logs.front(), 0 } }), compared,
                request.battery, request.chartRest, keep);
        std::vector<const tarnwick::ReportSeries*> all { &report };
        for (const tarnwick::ReportSeries& series : report.compared)
            all.push_back(&series);
        for (const tarnwick::ReportSeries* series : all)
            for (const tarnwick::LineFault& line : series->readings.leftOut())
                std::fprintf(stderr, "left out: %s\n",
                    tarnwick::logLineText(series->readings.parts(), line.line, line.message).c_str());
        const std::string folder = std::filesystem::absolute(request.folder).lexically_normal().string();
        tarnwick::ReportPrinter printer(folder, report);
        tarnwick::writeReportFile(request.target, tarnwick::bytesOf(printer.pdf()));
        std::printf("%s\n", request.target.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", tarnwick::errorBoxText(e.what()).c_str());
        return 1;
    }
}
