#pragma once

#include <string>

namespace tarnwick::bench {

/// Writes a log of `readings` readings, one a second from 21/02/2020 00:00:00 (or `firstDay`
/// days later, at most 8): a slow daily swing between about 12.2 and 13.4 volts, a load dip
/// now and then, a little noise.
void writeLog(const std::string& path, long readings, int firstDay = 0);

} // namespace tarnwick::bench
