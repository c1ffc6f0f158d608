#include "BenchLog.h"

#include "base/FileIo.h"

#include <cstdint>
#include <cstdio>

namespace tarnwick::bench {

void writeLog(const std::string& path, long readings, int firstDay)
{
    OutputFile out(path);
    out.write("Date Time,Volts\r\n");
    static constexpr int kDaysIn[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    int day = 21 + firstDay, month = 2, year = 2020;
    // A first day past the month's end: as many days on in the calendar.
    while (day > kDaysIn[month - 1]) {
        day -= kDaysIn[month - 1];
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    char line[64];
    std::uint32_t noise = 12345;
    for (long i = 0; i < readings; ++i) {
        const long second = i % 86400;
        if (i > 0 && second == 0 && ++day > kDaysIn[month - 1]) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        noise = noise * 1103515245u + 12345u;
        const long swing = second < 43200 ? second : 86400 - second;
        const long centivolts = 1220 + swing * 120 / 43200 - ((i % 7200) < 90 ? 35 : 0) + (noise >> 16) % 3;
        const int size
            = std::snprintf(line, sizeof line, "%02d/%02d/%04d %02ld:%02ld:%02ld,%ld.%02ld\r\n", day, month,
                year, second / 3600, second / 60 % 60, second % 60, centivolts / 100, centivolts % 100);
        out.write(line, static_cast<std::size_t>(size));
    }
    out.close();
}

} // namespace tarnwick::bench
