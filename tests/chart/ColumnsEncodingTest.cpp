// The columns file: as few bytes as give the page back every reading to the bit.
#include "chart/ColumnsEncoding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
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

std::uint64_t leb128At(const std::string& file, std::size_t& at)
{
    std::uint64_t x = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(file.at(at++));
        x |= std::uint64_t { byte & 0x7fu } << shift;
        if (byte < 0x80)
            return x;
    }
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
    const std::size_t blocks = (n + kColumnsBlock - 1) / kColumnsBlock;
    const bool timeSteps = times == 2;
    const bool voltNibbles = volts == 5 || volts == 6;
    const bool voltSteps = volts == 3 || volts == 4 || voltNibbles;
    const std::size_t timeIndex = 32;
    const std::size_t voltIndex = timeIndex + (timeSteps ? 4 * (blocks + 1) : 0);
    const std::size_t timeAt = 32 + (voltIndex + (voltSteps ? 4 * (blocks + 1) : 0) - 32 + 7) / 8 * 8;
    const std::size_t timeWidth = times == 1 ? 4 : 8;
    const std::size_t timeBytes
        = timeSteps ? numberAt<std::uint32_t>(file, timeIndex + 4 * blocks) : n * timeWidth;
    const std::size_t voltAt = timeAt + (timeBytes + 7) / 8 * 8;
    const std::size_t voltWidth = volts == 1 ? 2 : volts == 2 ? 4 : 8;
    const std::size_t voltBytes
        = voltSteps ? numberAt<std::uint32_t>(file, voltIndex + 4 * blocks) : n * voltWidth;
    EXPECT_EQ(file.size(), voltAt + voltBytes);

    // Whole seconds and counts, each block decoded from its own start.
    std::vector<std::int32_t> seconds(n);
    std::vector<std::int32_t> counts(n);
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::size_t begin = k * kColumnsBlock;
        const std::size_t end = std::min(n, begin + kColumnsBlock);
        if (timeSteps) {
            std::size_t at = timeAt + numberAt<std::uint32_t>(file, timeIndex + 4 * k);
            std::int64_t s = 0;
            for (std::size_t i = begin; i < end;) {
                const std::uint64_t z = leb128At(file, at);
                const std::int64_t step
                    = z % 2 ? -static_cast<std::int64_t>((z + 1) / 2) : static_cast<std::int64_t>(z / 2);
                for (std::uint64_t run = leb128At(file, at); run > 0; --run, ++i)
                    seconds.at(i) = static_cast<std::int32_t>(s += step);
            }
            EXPECT_EQ(at, timeAt + numberAt<std::uint32_t>(file, timeIndex + 4 * (k + 1)));
        }
        if (voltSteps) {
            std::size_t at = voltAt + numberAt<std::uint32_t>(file, voltIndex + 4 * k);
            std::int32_t c = 0;
            for (std::size_t i = begin; voltNibbles && i < end; i += 2) {
                const auto byte = numberAt<std::uint8_t>(file, at++);
                if (i + 1 == end) {
                    EXPECT_EQ(byte >> 4, 0) << "the unused half of a block's last byte";
                }
                for (std::size_t j = i; j < std::min(end, i + 2); ++j) {
                    const int nibble = (j == i ? byte : byte >> 4) & 0xf;
                    const int d = nibble < 8 ? nibble : nibble - 16;
                    if (d == -8) {
                        c = numberAt<std::int32_t>(file, at);
                        at += 4;
                    } else {
                        c += d;
                    }
                    counts[j] = c;
                }
            }
            for (std::size_t i = begin; !voltNibbles && i < end; ++i) {
                const auto d = numberAt<std::int8_t>(file, at++);
                if (d == -128) {
                    c = numberAt<std::int32_t>(file, at);
                    at += 4;
                } else {
                    c += d;
                }
                counts[i] = c;
            }
            EXPECT_EQ(at, voltAt + numberAt<std::uint32_t>(file, voltIndex + 4 * (k + 1)));
        }
    }
    ChartColumns read;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t t = timeAt + i * timeWidth;
        read.times.push_back(timeSteps ? base + 1000.0 * seconds[i]
                : times == 1           ? base + 1000.0 * numberAt<std::int32_t>(file, t)
                                       : numberAt<double>(file, t));
        const std::size_t v = voltAt + i * voltWidth;
        read.volts.push_back(voltSteps ? counts[i] / power
                : volts == 1           ? numberAt<std::int16_t>(file, v) / power
                : volts == 2           ? numberAt<std::int32_t>(file, v) / power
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

// Volts that go between two values, reading by reading.
ChartColumns swinging(std::size_t n, double low, double high)
{
    ChartColumns c = loggerDay(n);
    for (std::size_t i = 0; i < n; ++i)
        c.volts[i] = i % 2 ? high : low;
    return c;
}

// A logger's day with readings [i] changed to {time or NaN for the same, volts or NaN}.
ChartColumns loggerDayWith(
    std::size_t n, std::initializer_list<std::tuple<std::size_t, double, double>> changes)
{
    ChartColumns c = loggerDay(n);
    for (const auto& [i, time, volts] : changes) {
        if (!std::isnan(time))
            c.times[i] = time;
        c.volts[i] = volts;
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
        { "a logger's readings", loggerDay(1000), Times::steps, Volts::nibbles16, 2 },
        // Changes of 7, -8 and 8 (escaped), -7, in both halves of a byte; a jump of 20 V.
        { "changes of volts at the ends of half a byte",
            loggerDayWith(1000,
                { { 10, kNaN, 11.66 }, { 11, kNaN, 11.58 }, { 12, kNaN, 11.66 }, { 13, kNaN, 11.59 },
                    { 500, kNaN, 31.5 } }),
            Times::steps, Volts::nibbles16, 2 },
        // The blocks start from nothing: each first reading is a change from 0. A block of an
        // odd count ends in half a byte, here escaped; so is the last reading of the full one.
        { "blocks and a run across them, changes of volts at a block's first and last readings",
            loggerDayWith(2 * kColumnsBlock + 5,
                { { kColumnsBlock - 1, kNaN, 9.99 }, { kColumnsBlock, kNaN, 9.99 },
                    { 2 * kColumnsBlock + 4, kNaN, 20.5 } }),
            Times::steps, Volts::nibbles16, 2 },
        { "a gap and a step back",
            loggerDayWith(3000,
                { { 1000, kFeb2020 + 4e6, 12.5 }, { 1001, kFeb2020 + 4.001e6, 12.5 },
                    { 2000, kFeb2020 - 5000, 12.5 } }),
            Times::steps, Volts::nibbles16, 2 },
        { "steps past 32 bits of seconds",
            loggerDayWith(1000, { { 1, kFeb2020 - 2147483647e3, 12 }, { 2, kFeb2020 + 2147483647e3, 12 } }),
            Times::steps, Volts::nibbles16, 2 },
        { "changes of counts past 16 bits in half bytes", loggerDayWith(1000, { { 7, kNaN, 400.25 } }),
            Times::steps, Volts::nibbles32, 2 },
        // Changes of 11 counts and more are escapes in half bytes: a byte each is smaller.
        { "changes of volts past half a byte, and past a byte: 127 counts, -128, 20 V",
            [] {
                ChartColumns c = swinging(1000, 12, 13.1);
                c.volts[10] = 14.37;
                c.volts[11] = 13.09;
                c.volts[500] = 35;
                return c;
            }(),
            Times::steps, Volts::steps16, 2 },
        { "changes of counts past 16 bits", swinging(1000, 4000, 4001.1), Times::steps, Volts::steps32, 1 },
        { "volts of no number among many", loggerDayWith(1000, { { 7, kNaN, kNaN } }), Times::steps,
            Volts::doubles, 0 },
        { "times in parts of seconds among many", loggerDayWith(1000, { { 7, kFeb2020 + 7001, 12 } }),
            Times::doubles, Volts::nibbles16, 2 },
        { "counts that change too much to be smaller in steps",
            [] {
                ChartColumns c = loggerDay(1000);
                for (std::size_t i = 0; i < c.volts.size(); ++i)
                    c.volts[i] = i % 2 ? 2.05 : 12.55;
                return c;
            }(),
            Times::steps, Volts::int16, 2 },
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
    const auto planned = [](const ChartColumns& columns) {
        const ColumnsEncoding one = planColumns(columns, 1);
        const ColumnsEncoding many = planColumns(columns, 4);
        EXPECT_EQ(std::tuple(many.times, many.volts, many.decimals),
            std::tuple(one.times, one.volts, one.decimals));
        const std::string file = fileOf(many, columns, 1 << 20);
        EXPECT_EQ(file, fileOf(one, columns, 1 << 20));
        EXPECT_TRUE(sameBits(pageReading(file).volts, columns.volts));
        return one;
    };
    ChartColumns columns = loggerDay(600000);
    columns.volts[590000] = 30.5;
    EXPECT_EQ(planned(columns).volts, Volts::nibbles16);
    // Thousandths change by 10 a reading: past half a byte.
    columns.volts[400000] = 12.125;
    const ColumnsEncoding one = planned(columns);
    EXPECT_EQ(one.volts, Volts::steps16);
    EXPECT_EQ(one.decimals, 3u);

    columns.volts[590000] = 33.5; // 33500 thousandths: past 16 bits
    EXPECT_EQ(planColumns(columns, 4).volts, Volts::steps32);
}

// An Add plans only the readings after the chart's: the plan must be the one the whole
// columns give, whatever the added readings change.
TEST(ColumnsEncoding, PlansAddedReadingsAsTheWholeColumns)
{
    struct Case {
        const char* what;
        std::size_t earlier; // readings planned first, of 20,000
        std::size_t at; // the reading changed, or 0 for none
        double time; // its time, NaN for the same
        double volts;
    };
    const std::vector<Case> cases {
        { "added in the earlier's last block", 5000, 0, kNaN, kNaN },
        { "added after a whole block", 2 * kColumnsBlock, 0, kNaN, kNaN },
        { "one reading added", 19999, 0, kNaN, kNaN },
        { "nothing planned before", 0, 0, kNaN, kNaN },
        { "all planned before", 20000, 0, kNaN, kNaN },
        { "an added reading with more decimals", 5000, 15000, kNaN, 12.125 },
        { "an added reading past 16 bits", 5000, 15000, kNaN, 400 },
        { "an added reading past half a byte", 5000, 15000, kNaN, 13.5 },
        { "an added time between seconds", 5000, 15000, kFeb2020 + 15000500.0, kNaN },
        { "an added reading an hour late", 5000, 15000, kFeb2020 + 18600000.0, 12.5 },
        { "an earlier reading an hour late", 9000, 100, kFeb2020 + 3700000.0, 12.5 },
        { "an added reading that is not a number", 5000, 15000, kNaN, std::nan("") },
        { "an earlier reading not a number", 5000, 100, kNaN, std::nan("") },
        { "an earlier reading with more decimals", 5000, 100, kNaN, 12.125 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChartColumns columns = loggerDay(20000);
        if (c.at > 0) {
            if (!std::isnan(c.time))
                columns.times[c.at] = c.time;
            columns.volts[c.at] = c.volts;
        }
        const ChartColumns earlier { { columns.times.begin(), columns.times.begin() + c.earlier },
            { columns.volts.begin(), columns.volts.begin() + c.earlier } };
        const ColumnsEncoding whole = planColumns(columns, 1);
        for (const unsigned threads : { 1u, 4u }) {
            const ColumnsEncoding grown = planColumnsAfter(planColumns(earlier, threads), columns, threads);
            EXPECT_EQ(std::tuple(grown.times, grown.volts, grown.decimals, grown.timeBase, grown.count),
                std::tuple(whole.times, whole.volts, whole.decimals, whole.timeBase, whole.count));
            EXPECT_EQ(grown.timeBlocks, whole.timeBlocks);
            EXPECT_EQ(grown.voltBlocks, whole.voltBlocks);
            EXPECT_EQ(fileOf(grown, columns, 1 << 20), fileOf(whole, columns, 1 << 20));
            // The times in steps the plan kept are the ones encoded from the readings.
            ColumnsEncoding encoded = grown;
            encoded.found = nullptr;
            EXPECT_EQ(fileOf(encoded, columns, 1000), fileOf(grown, columns, 1000));
            // And the next Add from it.
            columns.times.push_back(columns.times.back() + 1000);
            columns.volts.push_back(12.5);
            EXPECT_EQ(fileOf(planColumnsAfter(grown, columns, threads), columns, 1 << 20),
                fileOf(planColumns(columns, 1), columns, 1 << 20));
            columns.times.pop_back();
            columns.volts.pop_back();
        }
    }
}

} // namespace
} // namespace tarnwick
