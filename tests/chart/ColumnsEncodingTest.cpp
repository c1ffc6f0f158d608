// The columns file: as few bytes as give the page back every reading to the bit.
#include "chart/ColumnsEncoding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using Times = ColumnsEncoding::Times;
using Volts = ColumnsEncoding::Volts;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFeb2020 = 1582243200000.0;

std::string fileOf(const ColumnsEncoding& encoding, const ChartColumns& columns, std::size_t chunk)
{
    std::string file(encoding.fileBytes(), '\x55');
    std::size_t at = 0;
    while (at < file.size()) {
        const std::size_t put
            = encodeColumns(encoding, columns, at, { file.data() + at, std::min(chunk, file.size() - at) });
        if (put == 0)
            break;
        at += put;
    }
    EXPECT_EQ(at, file.size());
    char past[8];
    EXPECT_EQ(encodeColumns(encoding, columns, file.size(), past), 0u);
    return file;
}

template<typename T> T numberAt(const std::string& file, std::size_t at)
{
    T value;
    std::memcpy(&value, file.data() + at, sizeof value);
    return value;
}

// What the page makes of the file, with the page's own arithmetic.
ChartColumns pageReading(const std::string& file)
{
    EXPECT_EQ(file.substr(0, 4), "TWC1");
    const auto times = numberAt<std::uint32_t>(file, 4);
    const auto volts = numberAt<std::uint32_t>(file, 8);
    const double power = std::pow(10.0, numberAt<std::uint32_t>(file, 12));
    const auto n = static_cast<std::size_t>(numberAt<double>(file, 16));
    const double base = numberAt<double>(file, 24);
    const std::size_t timeWidth = times == 1 ? 4 : 8;
    const std::size_t voltAt = 32 + (n * timeWidth + 7) / 8 * 8;
    const std::size_t voltWidth = volts == 1 ? 2 : volts == 2 ? 4 : 8;
    EXPECT_EQ(file.size(), voltAt + n * voltWidth);
    ChartColumns read;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t t = 32 + i * timeWidth;
        read.times.push_back(
            times == 1 ? base + 1000 * numberAt<std::int32_t>(file, t) : numberAt<double>(file, t));
        const std::size_t v = voltAt + i * voltWidth;
        read.volts.push_back(volts == 1 ? numberAt<std::int16_t>(file, v) / power
                : volts == 2            ? numberAt<std::int32_t>(file, v) / power
                                        : numberAt<double>(file, v));
    }
    return read;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size()
        && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

ChartColumns loggerDay(std::size_t n)
{
    ChartColumns c;
    for (std::size_t i = 0; i < n; ++i) {
        c.times.push_back(kFeb2020 + 1000.0 * static_cast<double>(i));
        c.volts.push_back(static_cast<double>(1150 + i % 250) / 100);
    }
    return c;
}

TEST(ColumnsEncoding, GivesThePageEveryReadingToTheBitInTheSmallestForm)
{
    const struct {
        const char* what;
        ChartColumns columns;
        Times times;
        Volts volts;
        std::uint32_t decimals;
    } cases[] = {
        { "a logger's readings", loggerDay(1000), Times::seconds, Volts::int16, 2 },
        { "decimals that vary",
            { { kFeb2020, kFeb2020 + 1000, kFeb2020 + 2000, kFeb2020 + 3000 }, { 12.6, 12.64, 12, 0.001 } },
            Times::seconds, Volts::int16, 3 },
        { "volts beyond 16 bits", { { kFeb2020, kFeb2020 + 1000 }, { 400.5, 12.25 } }, Times::seconds,
            Volts::int32, 2 },
        { "times that go back", { { kFeb2020, kFeb2020 - 5000, kFeb2020 + 86400000 }, { -3.5, 0, 7 } },
            Times::seconds, Volts::int16, 1 },
        { "an odd number of readings", { { 0, 1000, 2000 }, { 1, 2, 3 } }, Times::seconds, Volts::int16, 0 },
        { "no readings", {}, Times::doubles, Volts::doubles, 0 },
        { "times in parts of seconds", { { kFeb2020, kFeb2020 + 1500 }, { 1, 2 } }, Times::doubles,
            Volts::int16, 0 },
        { "a time that is no date", { { kFeb2020, kNaN }, { 1, 2 } }, Times::doubles, Volts::int16, 0 },
        { "a first time that is no date", { { kNaN, kFeb2020 }, { 1, 2 } }, Times::doubles, Volts::int16, 0 },
        { "a span past 32 bits of seconds", { { 0, 3e12 }, { 1, 2 } }, Times::doubles, Volts::int16, 0 },
        { "volts of no number", { { 0, 1000 }, { 12.5, kNaN } }, Times::seconds, Volts::doubles, 0 },
        { "volts of minus zero", { { 0, 1000 }, { 12.5, -0.0 } }, Times::seconds, Volts::doubles, 0 },
        { "volts of many digits", { { 0, 1000 }, { 12.5, 0.30000000000000004 } }, Times::seconds,
            Volts::doubles, 0 },
        { "volts too large for 32 bits", { { 0, 1000 }, { 3e9, 1 } }, Times::seconds, Volts::doubles, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ColumnsEncoding encoding = planColumns(c.columns, 1);
        EXPECT_EQ(encoding.times, c.times);
        EXPECT_EQ(encoding.volts, c.volts);
        if (c.volts != Volts::doubles) {
            EXPECT_EQ(encoding.decimals, c.decimals);
        }
        const std::string whole = fileOf(encoding, c.columns, 1 << 20);
        const ChartColumns read = pageReading(whole);
        EXPECT_TRUE(sameBits(read.times, c.columns.times));
        EXPECT_TRUE(sameBits(read.volts, c.columns.volts));
        // The browser reads the file in pieces of any size.
        for (std::size_t chunk : { 1, 3, 7, 4096 })
            EXPECT_EQ(fileOf(encoding, c.columns, chunk), whole) << chunk;
    }
}

TEST(ColumnsEncoding, PlansTheSameOnManyThreadsAsOnOne)
{
    // Big enough to be planned in stretches; the reading that needs the most decimals, and
    // the one that needs the most bits, sit in other stretches than the first.
    ChartColumns columns = loggerDay(600000);
    columns.volts[400000] = 12.125;
    columns.volts[590000] = 30.5;
    const ColumnsEncoding one = planColumns(columns, 1);
    const ColumnsEncoding many = planColumns(columns, 4);
    EXPECT_EQ(one.volts, Volts::int16);
    EXPECT_EQ(one.decimals, 3u);
    EXPECT_EQ(
        std::tuple(many.times, many.volts, many.decimals), std::tuple(one.times, one.volts, one.decimals));
    EXPECT_TRUE(sameBits(pageReading(fileOf(many, columns, 1 << 20)).volts, columns.volts));

    columns.volts[590000] = 33.5; // 33500 thousandths: past 16 bits
    EXPECT_EQ(planColumns(columns, 4).volts, Volts::int32);
}

} // namespace
} // namespace tarnwick
