#include "app/ReportMenu.h"

#include "analysis/ReportCsv.h"
#include "app/ArchiveCommands.h"
#include "app/ArchiveReport.h"
#include "app/BusyCursor.h"
#include "app/EventsPanel.h"
#include "app/ShownChart.h"
#include "app/Unit1.h"
#include "base/Error.h"
#include "platform/ErrorBox.h"
#include "platform/KeptFileDialog.h"
#include "platform/PathText.h"
#include "platform/ReportPrinter.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrinter>

#include <filesystem>

namespace tarnwick {

namespace {

// The report is drawn in an event loop of its own: meanwhile the window takes no command.
class WindowHeld {
public:
    explicit WindowHeld(QWidget& window)
        : window_(window)
    {
        window_.setEnabled(false);
        busy_.start();
    }
    ~WindowHeld() { window_.setEnabled(true); }
    WindowHeld(const WindowHeld&) = delete;
    WindowHeld& operator=(const WindowHeld&) = delete;

private:
    QWidget& window_;
    BusyCursor busy_;
};

} // namespace

ReportMenu::ReportMenu(TForm1& window)
    : QObject(&window)
    , window_(window)
    , exportReport_(new QAction(QStringLiteral("Export Report..."), &window))
    , print_(new QAction(QStringLiteral("Print..."), &window))
    , exportTables_(new QAction(QStringLiteral("Export Events and Days..."), &window))
    , reportDialog_(new KeptFileDialog(&window, QFileDialog::AcceptSave, QStringLiteral("pdf")))
    , tablesDialog_(new KeptFileDialog(&window, QFileDialog::AcceptSave, QStringLiteral("csv")))
{
    exportReport_->setObjectName(QStringLiteral("mnuExportReport"));
    print_->setObjectName(QStringLiteral("mnuPrint"));
    exportTables_->setObjectName(QStringLiteral("mnuExportTables"));
    reportDialog_->setObjectName(QStringLiteral("ExportReportDialog"));
    reportDialog_->setFilter("PDF Document (*.pdf)|*.pdf");
    reportDialog_->setFileName(QStringLiteral("Battery-Report.pdf"));
    tablesDialog_->setObjectName(QStringLiteral("ExportTablesDialog"));
    tablesDialog_->setFilter("CSV File (*.csv)|*.csv");
    tablesDialog_->setFileName(QStringLiteral("Battery-Events.csv"));

    window.File1->insertActions(window.N3, { exportReport_, print_, exportTables_ });
    window.File1->insertSeparator(exportReport_);
    for (QAction* action : { exportReport_, print_, exportTables_ })
        action->setEnabled(false);
    // After the window's own rules, which have just set Save Image As...
    connect(window.File1, &QMenu::aboutToShow, this, [this] {
        const bool charted = window_.mnuSaveImageAs->isEnabled();
        exportReport_->setEnabled(charted);
        print_->setEnabled(charted);
        exportTables_->setEnabled(charted && window_.eventsPanel()->report());
    });
    connect(exportReport_, &QAction::triggered, this, &ReportMenu::exportReportClick);
    connect(print_, &QAction::triggered, this, &ReportMenu::printClick);
    connect(exportTables_, &QAction::triggered, this, &ReportMenu::exportTablesClick);
}

std::vector<std::string> ReportMenu::chartLogs() const
{
    const RunState& state = window_.runState();
    std::vector<std::string> logs;
    for (const LogPart& part : state.LogParts) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(part.path, error))
            return { state.CurrentLogFile };
        logs.push_back(part.path);
    }
    if (logs.empty())
        logs.push_back(state.CurrentLogFile);
    return logs;
}

Report ReportMenu::chartReport() const
{
    const std::vector<std::string> logs = chartLogs();
    const BatteryKind kind = window_.eventsPanel()->batteryKind();
    const bool chartRest = window_.linesLeftOut() > 0;
    const auto range = window_.archiveCommands()->chartedRange(logs);
    const auto first = [&] {
        return range ? makeArchiveReport(range->folder, range->from, range->to, logs, kind, chartRest, false)
                     : makeReport(logs, kind, chartRest);
    };
    // Beside the history's figures a day the chart holds no logs compared.
    const ShownChart& shown = window_.shownChart();
    std::vector<ComparedLogs> compared;
    for (const auto& series : shown.compared) {
        // Only logs are reported: lines of the history's figures kept beside a log are none.
        if (shown.figures || series->readings.parts().empty())
            continue;
        ComparedLogs& each = compared.emplace_back(ComparedLogs { series->name, {} });
        for (const LogPart& part : series->readings.parts())
            each.logs.push_back(part.path);
    }
    if (compared.empty())
        return first();
    // Compared logs are read whole, their damaged lines stopping them, as Compare reads them.
    return makeComparedReport(first, shown.name, compared, kind, false);
}

void ReportMenu::exportReportClick()
{
    guarded(&window_, [this] {
        const std::optional<std::string> target = reportDialog_->execute();
        if (!target)
            return;
        const WindowHeld held(window_);
        const Report report = chartReport();
        ReportPrinter printer(window_.programFolder(), report);
        writeReportFile(*target, bytesOf(printer.pdf()));
        window_.setStatusLine(toQtPath("Report written to \"" + *target + "\""));
    });
}

void ReportMenu::printClick()
{
    guarded(&window_, [this] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(localePaper() == Paper::letter ? QPageSize::Letter : QPageSize::A4));
        QPrintDialog dialog(&printer, &window_);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        if (dialog.exec() != QDialog::Accepted)
            return;
        const WindowHeld held(window_);
        const Report report = chartReport();
        ReportPrinter(window_.programFolder(), report).print(printer);
    });
}

void ReportMenu::exportTablesClick()
{
    guarded(&window_, [this] {
        const BatteryReport* report = window_.eventsPanel()->report();
        if (!report)
            return;
        const std::optional<std::string> target = tablesDialog_->execute();
        if (!target)
            return;
        // The form of tarnwick-chart --events --days: the events, an empty line, the days;
        // with series compared, each line with its series first.
        const ShownChart& shown = window_.shownChart();
        const auto& reports = window_.eventsPanel()->reports();
        if (shown.figures || shown.compared.empty() || reports.size() != shown.compared.size() + 1) {
            writeReportFile(*target, eventsCsv(*report) + '\n' + daysCsv(*report));
        } else {
            std::vector<NamedReport> named { { shown.name, reports.front().get() } };
            for (std::size_t k = 0; k < shown.compared.size(); ++k)
                named.push_back({ shown.compared[k]->name, reports[k + 1].get() });
            writeReportFile(*target, eventsCsv(named) + '\n' + daysCsv(named));
        }
        window_.setStatusLine(toQtPath("Events and days written to \"" + *target + "\""));
    });
}

} // namespace tarnwick
