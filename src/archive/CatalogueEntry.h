#pragma once

#include "analysis/BatteryKind.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

/// The version of the analysis rules the catalogue's rows were made by; raised whenever
/// analyseBattery's rules change, so that an archive's rows are made again from its logs.
inline constexpr int kCatalogueRulesVersion = 5;

/// One day of a log as the catalogue keeps it.
struct CatalogueDay {
    double day = 0; ///< ms of its midnight
    std::size_t readings = 0;
    double resting = 0; ///< NaN for none
    double restingAt = 0;
    double chargePercent = 0;
    std::size_t withoutVolts = 0; ///< readings whose volts are not a number
    int scale = 1;
    std::string row; ///< the day's line of the days CSV
};

/// One event of a log as the catalogue keeps it.
struct CatalogueEvent {
    std::string kind;
    double start = 0;
    double end = 0;
    double lowest = 0; ///< NaN where it does not apply
    double highest = 0;
    int count = 0; ///< failed starts: the tries; glitches: the readings
    std::string row; ///< the event's line of the events CSV
};

/// An archived log and what the analysis found in it.
struct CatalogueEntry {
    std::string file; ///< its name in the archive's logs folder
    std::string sha256;
    std::uint64_t bytes = 0;
    double first = 0; ///< the earliest reading's time
    double last = 0; ///< the latest reading's time
    std::string firstInLog; ///< the log's first reading as "YYYYMMDD-hhmmss"
    std::size_t readings = 0;
    std::size_t damaged = 0; ///< lines left out as damaged
    BatteryKind kind = BatteryKind::flooded;
    int rules = kCatalogueRulesVersion;
    std::vector<CatalogueDay> days;
    std::vector<CatalogueEvent> events;
};

/// Reads and analyses the log at `path` (damaged lines left out and counted). Throws what
/// reading it throws, and "<name> holds no readings" when it holds none.
CatalogueEntry analyseForCatalogue(
    const std::string& path, const std::string& name, BatteryKind kind, unsigned threads = 0);

} // namespace tarnwick
