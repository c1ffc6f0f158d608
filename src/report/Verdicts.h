#pragma once

#include "report/Report.h"

#include <string>
#include <vector>

namespace tarnwick {

/// "3 h 05 min", "12 min", "40 s": a length as the readout gives it.
std::string lengthText(double ms);

/// "dd/mm/yyyy hh:mm:ss – dd/mm/yyyy hh:mm:ss (<length>)" of the series' readings in time
/// order; empty without readings.
std::string spanText(const ReportSeries& series);
/// The same of every series of the report together.
std::string chartSpanText(const Report& report);

/// The series in words, a sentence a line: starts, weakest start, low and flat time,
/// charging, glitches, gaps and the lines left out, then the analysis' own notes.
std::vector<std::string> verdicts(const ReportSeries& series);

} // namespace tarnwick
