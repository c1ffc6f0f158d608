#pragma once

#include "analysis/BatteryKind.h"
#include "report/Report.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPrinter;

namespace tarnwick {

/// The report of `logs` as the chart of them holds them: each log hashed and its first and
/// last reading found, the readings read and analysed for `kind`. With `chartRest` damaged
/// lines are left out as a chart of the rest leaves them. A chart with nothing to show
/// (no reading, every line damaged) gives a report that says so; a log that cannot be read
/// throws what reading it throws. With `keep` only the readings it keeps are analysed and charted.
Report makeReport(const std::vector<std::string>& logs, BatteryKind kind, bool chartRest,
    const std::function<Readings(const Readings&)>& keep = {});

/// A series compared with a chart's own: the logs it is read from and its name.
struct ComparedLogs {
    std::string name;
    std::vector<std::string> logs;
};

/// The report of a chart with series compared: its own series made by `first` (makeReport,
/// makeArchiveReport) and named `firstName`, beside it each of `compared` read and analysed as
/// makeReport reads and analyses the first, with `keep` too; all the series at once.
Report makeComparedReport(const std::function<Report()>& first, std::string firstName,
    const std::vector<ComparedLogs>& compared, BatteryKind kind, bool chartRest,
    const std::function<Readings(const Readings&)>& keep = {});

/// The paper of the desktop's locale: Letter where it measures in inches, else A4.
Paper localePaper();

/// Draws a report through the web engine: the pages laid out as HTML, the chart drawn by
/// the chart engine from `programFolder`'s chart template with its event marks, then printed
/// by the engine. Runs an event loop of its own until done; the application must have been
/// prepared as BrowserView::prepareApplication prepares it.
class ReportPrinter {
public:
    ReportPrinter(const std::string& programFolder, const Report& report);
    ~ReportPrinter();
    ReportPrinter(const ReportPrinter&) = delete;
    ReportPrinter& operator=(const ReportPrinter&) = delete;

    /// The report as PDF; throws Error when the page cannot be drawn.
    QByteArray pdf();
    /// Prints the report on `printer`; throws Error when it cannot.
    void print(QPrinter& printer);

private:
    struct Engine;
    void load();
    std::unique_ptr<Engine> engine_;
};

/// Writes `bytes` at `target` (a name the user chose) whole or not at all: through a
/// temporary in its folder, renamed over it once written. Throws the message naming it.
void writeReportFile(const std::string& target, std::string_view bytes);

/// The bytes of `bytes`, for writeReportFile.
inline std::string_view bytesOf(const QByteArray& bytes)
{
    return { bytes.constData(), static_cast<std::size_t>(bytes.size()) };
}

} // namespace tarnwick
