#include "chart/DateUtc.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace tarnwick {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr double kLargestTime = 8.64e15;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Days from 1970-01-01 to the first day of `month` (1 to 12) of `year`, proleptic Gregorian.
std::int64_t daysToMonthStart(std::int64_t year, std::int64_t month)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

} // namespace

double dateUtc(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hours,
    std::int64_t minutes, std::int64_t seconds)
{
    if (year >= 0 && year <= 99)
        year += 1900;
    // Arguments of at most six digits keep every sum below exact; callers pass fewer.
    constexpr std::int64_t kBound = 1'000'000;
    for (const std::int64_t value : { year, month, day, hours, minutes, seconds }) {
        if (value < -kBound || value > kBound)
            return std::numeric_limits<double>::quiet_NaN();
    }
    const std::int64_t wholeYear = year + floorDiv(month, 12);
    const std::int64_t monthInYear = month - floorDiv(month, 12) * 12;
    const std::int64_t days = daysToMonthStart(wholeYear, monthInYear + 1) + day - 1;
    const std::int64_t time = hours * 3'600'000 + minutes * 60'000 + seconds * 1000;
    const std::int64_t value = days * kMsPerDay + time;
    if (std::abs(static_cast<double>(value)) > kLargestTime)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(value);
}

double scriptDateUtc(const double* arguments, std::size_t count)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    if (count < 2)
        return kNaN;
    double whole[7] = { 0, 0, 1, 0, 0, 0, 0 };
    for (std::size_t i = 0; i < count && i < 7; ++i) {
        if (!std::isfinite(arguments[i]))
            return kNaN;
        whole[i] = std::trunc(arguments[i]) + 0.0; // -0 reads as 0
    }
    double year = whole[0];
    if (year >= 0 && year <= 99)
        year += 1900;
    const double wholeYear = year + std::floor(whole[1] / 12);
    // Far beyond the 275,760 years a script date reaches either way; keeps the day count exact.
    if (std::abs(wholeYear) > 400'000)
        return kNaN;
    const double monthInYear = whole[1] - std::floor(whole[1] / 12) * 12;
    const double days = static_cast<double>(daysToMonthStart(
                            static_cast<std::int64_t>(wholeYear), static_cast<std::int64_t>(monthInYear) + 1))
        + whole[2] - 1;
    const double time = whole[3] * 3'600'000 + whole[4] * 60'000 + whole[5] * 1000 + whole[6];
    const double value = days * static_cast<double>(kMsPerDay) + time;
    if (!(std::abs(value) <= kLargestTime))
        return kNaN;
    return std::trunc(value) + 0.0;
}

} // namespace tarnwick
