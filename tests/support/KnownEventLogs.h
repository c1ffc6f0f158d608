#pragma once

#include "GeneratedLog.h"

#include <string>
#include <vector>

namespace tarnwick::test {

/// A generated log and what the battery did in it, as tarnwick-chart --events (and, where
/// given, --days) prints it.
struct KnownEventLog {
    std::string name;
    std::string log;
    std::vector<std::string> options; ///< besides --events
    std::vector<std::string> events; ///< the lines after the header
    std::vector<std::string> days; ///< the lines after the header; not checked when empty
    std::string note; ///< a text standard error holds, if any
};

inline std::vector<KnownEventLog> knownEventLogs()
{
    using Log = GeneratedLog;
    std::vector<KnownEventLog> cases;
    cases.push_back({ "cranks",
        Log(1, 6, 2024, 8, 0, 0)
            .hold(12.6, 600)
            .reading(9.4)
            .reading(9.0)
            .reading(9.3)
            .hold(12.5, 300)
            .reading(10.4)
            .reading(10.2)
            .hold(12.6, 60)
            .text(),
        {},
        { "crank,01/06/2024 08:10:00,01/06/2024 08:10:03,3,9,,weak",
            "crank,01/06/2024 08:15:03,01/06/2024 08:15:05,2,10.2,,healthy" },
        { "01/06/2024,965,9,01/06/2024 08:10:01,12.6,12.55,," }, {} });
    // Nothing before it to fall from.
    cases.push_back({ "crank at the first reading",
        Log(2, 6, 2024, 6, 0, 0).reading(9.0).reading(9.1).hold(12.6, 120).text(), {}, {}, {}, {} });
    // Below the crank line for 45 s: a load, not an engine start, also not at its end.
    cases.push_back({ "long drop",
        Log(2, 6, 2024, 7, 0, 0).hold(12.6, 600).hold(10.8, 45).hold(12.6, 60).text(), {}, {}, {}, {} });
    // The volts after each spell stay low: the battery's charge, not a load's sag (below
    // where an empty battery rests until the flat spell is over).
    cases.push_back({ "low and flat",
        Log(6, 6, 2024, 12, 0, 0)
            .hold(12.6, 60)
            .hold(11.0, 120)
            .hold(10.2, 90)
            .hold(11.0, 240)
            .hold(12.05, 60)
            .text(),
        {},
        { "low,06/06/2024 12:01:00,06/06/2024 12:08:30,450,10.2,,",
            "flat,06/06/2024 12:03:00,06/06/2024 12:04:30,90,10.2,," },
        {}, {} });
    cases.push_back({ "low across midnight in a 10-second log",
        Log(3, 6, 2024, 23, 50, 0, 10)
            .hold(12.4, 150)
            .reading(9.0)
            .hold(12.4, 140)
            .hold(11.8, 600)
            .hold(12.05, 300)
            .text(),
        // The lone low reading, the volts after it as before, is a glitch: left out.
        {},
        { "glitch,03/06/2024 23:52:30,03/06/2024 23:52:30,0,9,9,1 reading",
            "low,03/06/2024 23:55:00,04/06/2024 00:05:00,600,11.8,," },
        { "03/06/2024,59,11.8,03/06/2024 23:55:00,12.4,12.09,,",
            "04/06/2024,60,11.8,04/06/2024 00:00:00,12.05,11.92,," },
        "No cranks looked for: the readings are 10 s apart" });
    // Two low stretches of 4 minutes either side of a gap are not a low spell of 8.
    cases.push_back({ "spell broken by a gap",
        Log(5, 6, 2024, 10, 0, 0, 60)
            .hold(12.5, 600)
            .hold(11.5, 240)
            .skip(1200)
            .hold(11.5, 240)
            .hold(12.5, 600)
            .text(),
        {}, { "gap,05/06/2024 10:13:00,05/06/2024 10:34:00,1260,,," }, {}, {} });
    cases.push_back({ "charge",
        Log(7, 6, 2024, 9, 0, 0)
            .hold(12.6, 60)
            .hold(13.8, 200)
            .hold(14.4, 120)
            .hold(13.6, 60)
            .hold(12.8, 60)
            .text(),
        {}, { "charge,07/06/2024 09:01:00,07/06/2024 09:07:20,380,,14.4,14.2 V for 120 s" }, {}, {} });
    cases.push_back({ "24 V system",
        Log(8, 6, 2024, 8, 0, 0)
            .hold(25.2, 600)
            .reading(19.0)
            .reading(18.4)
            .hold(25.0, 60)
            .hold(23.0, 360)
            .hold(24.1, 30)
            .text(),
        {},
        { "crank,08/06/2024 08:10:00,08/06/2024 08:10:02,2,18.4,,weak",
            "low,08/06/2024 08:11:02,08/06/2024 08:17:02,360,23,," },
        {}, "24 V system" });
    cases.push_back(
        { "lifepo4", Log(9, 6, 2024, 10, 0, 0).hold(13.3, 60).hold(12.6, 330).hold(12.85, 60).text(),
            { "--battery", "lifepo4" }, { "low,09/06/2024 10:01:00,09/06/2024 10:06:30,330,12.6,," },
            { "09/06/2024,450,12.6,09/06/2024 10:01:00,13.3,12.73,," },
            "The readings do not look like a LiFePO4 battery's" });
    // Rests for seven hours, then charges: the resting reading is the last one before.
    cases.push_back({ "resting voltage",
        Log(10, 6, 2024, 0, 0, 0, 60).hold(12.5, 7 * 3600).hold(13.5, 600).hold(12.8, 1200).text(), {},
        { "charge,10/06/2024 07:00:00,10/06/2024 07:10:00,600,,13.5,14.2 V for 0 s" },
        { "10/06/2024,450,12.5,10/06/2024 00:00:00,13.5,12.54,12.5,80" }, {} });
    // Two hours of rest are not enough.
    cases.push_back({ "no resting voltage after two hours",
        Log(11, 6, 2024, 0, 0, 0, 60).hold(12.5, 7200).hold(13.5, 600).hold(12.8, 1200).text(), {},
        { "charge,11/06/2024 02:00:00,11/06/2024 02:10:00,600,,13.5,14.2 V for 0 s" },
        { "11/06/2024,150,12.5,11/06/2024 00:00:00,13.5,12.61,," }, {} });
    // The days between have rows of their own that say there were no readings.
    cases.push_back({ "days without readings",
        Log(1, 6, 2024, 23, 0, 0, 60).hold(12.6, 3600).skip(2 * 86'400).hold(12.5, 600).text(), {},
        { "gap,01/06/2024 23:59:00,04/06/2024 00:00:00,172860,,," },
        { "01/06/2024,60,12.6,01/06/2024 23:00:00,12.6,12.60,,", "02/06/2024,0,,,,,,", "03/06/2024,0,,,,,,",
            "04/06/2024,10,12.5,04/06/2024 00:00:00,12.5,12.50,," },
        {} });
    return cases;
}

} // namespace tarnwick::test
