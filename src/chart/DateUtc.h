#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick {

/// What the page script's Date.UTC(year, month, day, hours, minutes, seconds) gives for
/// whole arguments: years 0 to 99 stand for 1900 to 1999, months count from 0, and months,
/// days and time values beyond their range carry into the next larger unit. NaN beyond
/// the time range a script date can hold, and for arguments beyond a million.
double dateUtc(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hours,
    std::int64_t minutes, std::int64_t seconds);

/// What Date.UTC gives for any number arguments (year, month, then optionally day, hours,
/// minutes, seconds, ms; further ones ignored): each cut to its whole part, NaN where one
/// is NaN or infinite or the time falls outside what a script date can hold.
double scriptDateUtc(const double* arguments, std::size_t count);

} // namespace tarnwick
