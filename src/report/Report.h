#pragma once

#include "analysis/BatteryReport.h"
#include "readings/Readings.h"

#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

/// One log a report covers, as its reader found it.
struct ReportLog {
    std::string path;
    std::string firstReading; ///< "dd/mm/yyyy hh:mm:ss" as the log has it; empty for none
    std::string lastReading;
    std::string sha256; ///< lower-case hex
};

enum class Paper { a4, letter };

/// The days of an archive a report covers and what the archive's history says of them.
struct ReportArchiveRange {
    std::string folder;
    std::string from; ///< "dd/mm/yyyy"
    std::string to;
    std::vector<std::string> verdicts; ///< the history's verdicts on those days; empty when none
};

/// One series of a report: its logs, their readings and what the battery did in them.
struct ReportSeries {
    std::string name; ///< what the series goes by beside others; unused for a chart of one
    std::vector<ReportLog> logs;
    Readings readings;
    BatteryReport analysis;
    /// Why there is nothing to chart (no reading, or every line damaged); empty when there is.
    std::string nothingCharted;
};

/// What a report shows: the chart's own series, and those compared with it on the same
/// time axis.
struct Report : ReportSeries {
    std::optional<ReportArchiveRange> archiveRange; ///< set for a range of an archive
    /// The series compared with the chart's own, in the chart's order; empty for a chart of one.
    std::vector<ReportSeries> compared;
    std::string madeOn; ///< "dd/mm/yyyy hh:mm", the computer's time
    std::string version;
    Paper paper = Paper::a4;
};

/// The report's series in the chart's order: its own first, then those compared.
inline std::vector<const ReportSeries*> allSeries(const Report& report)
{
    std::vector<const ReportSeries*> all { &report };
    for (const ReportSeries& series : report.compared)
        all.push_back(&series);
    return all;
}

} // namespace tarnwick
