#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tarnwick::test {

/// A logger CSV log made reading by reading: `hold` writes one reading every `step`
/// seconds from the current time on, `skip` leaves time without readings.
class GeneratedLog {
public:
    /// Starts at dd/mm/yyyy hh:mm:ss given as numbers, one reading every `step` seconds.
    GeneratedLog(int day, int month, int year, int hour, int minute, int second, int step = 1)
        : step_(step)
    {
        // Days since 1970 of the start day; the log only ever moves forward from it.
        const int y = year - (month <= 2 ? 1 : 0);
        const int era = y / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
        const std::int64_t days = era * 146097LL + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
        seconds_ = days * 86400 + hour * 3600 + minute * 60 + second;
    }

    /// Readings at `volts` for `seconds` (one every step; at least one reading).
    GeneratedLog& hold(double volts, int seconds)
    {
        const int count = seconds / step_ > 0 ? seconds / step_ : 1;
        for (int i = 0; i < count; ++i)
            reading(volts);
        return *this;
    }
    /// One reading at `volts`.
    GeneratedLog& reading(double volts)
    {
        char line[64];
        std::int64_t days = seconds_ / 86400;
        const int inDay = static_cast<int>(seconds_ % 86400);
        days += 719468;
        const std::int64_t era = days / 146097;
        const std::int64_t doe = days - era * 146097;
        const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const std::int64_t mp = (5 * doy + 2) / 153;
        const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
        const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
        const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
        std::snprintf(line, sizeof line, "%02d/%02d/%04d %02d:%02d:%02d,%.2f\r\n", d, m, y, inDay / 3600,
            inDay / 60 % 60, inDay % 60, volts);
        text_ += line;
        seconds_ += step_;
        return *this;
    }
    /// No readings for `seconds` beyond the usual step.
    GeneratedLog& skip(int seconds)
    {
        seconds_ += seconds;
        return *this;
    }

    const std::string& text() const { return text_; }

private:
    int step_;
    std::int64_t seconds_;
    std::string text_;
};

} // namespace tarnwick::test
