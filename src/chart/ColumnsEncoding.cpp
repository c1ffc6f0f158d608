#include "chart/ColumnsEncoding.h"

#include "base/LargeMemory.h"
#include "chart/FastChart.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace tarnwick {

// The page reads the columns as the machine's numbers; they must be little-endian ones.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr std::array<double, 10> kPowersOfTen { 1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9 };
constexpr std::uint32_t kMostDecimals = kPowersOfTen.size() - 1;
constexpr double kInt32Most = 2147483647.0;
// Below this one thread plans the columns: starting threads would cost more than they gain.
constexpr std::size_t kReadingsForThreads = std::size_t { 1 } << 18;

bool same(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The page computes time = timeBase + 1000 * s and volts = i / 10^decimals in doubles: each
// form is taken only where these give back every reading to the bit.
double secondsOf(double time, double base)
{
    return std::nearbyint((time - base) / 1000.0);
}

bool timeFits(double time, double base)
{
    const double s = secondsOf(time, base);
    return std::fabs(s) <= kInt32Most && same(base + 1000.0 * s, time);
}

double scaledVolts(double volts, std::uint32_t decimals)
{
    return std::nearbyint(volts * kPowersOfTen[decimals]);
}

bool voltsFit(double volts, std::uint32_t decimals, double& scaled)
{
    scaled = scaledVolts(volts, decimals);
    return std::fabs(scaled) <= kInt32Most
        && same(static_cast<double>(static_cast<std::int64_t>(scaled)) / kPowersOfTen[decimals], volts);
}

// What one stretch of readings allows.
struct StretchPlan {
    bool secondsFit = true;
    bool voltsFit = true;
    std::uint32_t decimals = 0;
    double largestScaled = 0; ///< the largest |i| at `decimals`
};

StretchPlan planStretch(const ChartColumns& columns, std::size_t begin, std::size_t end, double base)
{
    StretchPlan plan;
    for (std::size_t i = begin; i < end && plan.secondsFit; ++i)
        plan.secondsFit = timeFits(columns.times[i], base);
    for (std::size_t i = begin; i < end && plan.voltsFit; ++i) {
        double scaled = 0;
        // A reading exact at some decimals is exact at more: the same fraction, rounded once.
        while (!voltsFit(columns.volts[i], plan.decimals, scaled)) {
            if (plan.decimals == kMostDecimals) {
                plan.voltsFit = false;
                break;
            }
            ++plan.decimals;
            plan.largestScaled *= 10;
        }
        plan.largestScaled = std::max(plan.largestScaled, std::fabs(scaled));
    }
    return plan;
}

// Puts the bytes [at, at + room) of a section of `count` elements of `width` bytes, padded
// with zeros to `sectionBytes`; how many were put.
template<typename Encode>
std::size_t putSection(std::size_t count, std::size_t width, std::size_t sectionBytes, std::size_t at,
    char* out, std::size_t room, Encode encode)
{
    const std::size_t end = std::min(sectionBytes, at + room);
    const std::size_t dataEnd = std::min(end, count * width);
    std::size_t pos = at;
    while (pos < dataEnd) {
        const std::size_t i = pos / width;
        const std::size_t within = pos % width;
        if (within == 0 && pos + width <= dataEnd) {
            const std::size_t whole = dataEnd / width;
            for (std::size_t j = i; j < whole; ++j, out += width)
                encode(j, out);
            pos = whole * width;
        } else {
            char element[8];
            encode(i, element);
            const std::size_t n = std::min(width - within, dataEnd - pos);
            std::memcpy(out, element + within, n);
            out += n;
            pos += n;
        }
    }
    if (pos < end) {
        std::memset(out, 0, end - pos);
        pos = end;
    }
    return pos > at ? pos - at : 0;
}

template<typename T> void putNumber(char* out, T value)
{
    std::memcpy(out, &value, sizeof value);
}

std::size_t paddedTo8(std::size_t bytes)
{
    return (bytes + 7) / 8 * 8;
}

} // namespace

std::size_t ColumnsEncoding::timeBytes() const
{
    return paddedTo8(count * (times == Times::seconds ? 4 : 8));
}

std::size_t ColumnsEncoding::voltBytes() const
{
    return count * (volts == Volts::int16 ? 2 : volts == Volts::int32 ? 4 : 8);
}

std::size_t ColumnsEncoding::fileBytes() const
{
    return kColumnsHeaderBytes + timeBytes() + voltBytes();
}

ColumnsEncoding planColumns(const ChartColumns& columns, unsigned threads)
{
    ColumnsEncoding encoding;
    encoding.count = std::min(columns.times.size(), columns.volts.size());
    if (encoding.count == 0)
        return encoding;
    const double base = columns.times.front();
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    if (encoding.count < kReadingsForThreads)
        threads = 1;
    std::vector<StretchPlan> plans(threads);
    const std::size_t stretch = (encoding.count + threads - 1) / threads;
    const auto planOne = [&](unsigned k) {
        const std::size_t begin = std::min(encoding.count, k * stretch);
        plans[k] = planStretch(columns, begin, std::min(encoding.count, begin + stretch), base);
    };
    {
        std::vector<std::jthread> workers;
        for (unsigned k = 1; k < threads; ++k)
            workers.emplace_back(planOne, k);
        planOne(0);
    }

    StretchPlan whole;
    for (const StretchPlan& plan : plans) {
        whole.secondsFit = whole.secondsFit && plan.secondsFit;
        whole.voltsFit = whole.voltsFit && plan.voltsFit;
        whole.decimals = std::max(whole.decimals, plan.decimals);
    }
    for (const StretchPlan& plan : plans)
        whole.largestScaled = std::max(
            whole.largestScaled, plan.largestScaled * kPowersOfTen[whole.decimals - plan.decimals]);

    if (whole.secondsFit) {
        encoding.times = ColumnsEncoding::Times::seconds;
        encoding.timeBase = base;
    }
    if (whole.voltsFit && whole.largestScaled <= kInt32Most) {
        encoding.volts
            = whole.largestScaled <= 32767 ? ColumnsEncoding::Volts::int16 : ColumnsEncoding::Volts::int32;
        encoding.decimals = whole.decimals;
    }
    return encoding;
}

std::size_t encodeColumns(
    const ColumnsEncoding& encoding, const ChartColumns& columns, std::size_t offset, std::span<char> out)
{
    using Times = ColumnsEncoding::Times;
    using Volts = ColumnsEncoding::Volts;
    const std::size_t n = encoding.count;
    char* to = out.data();
    std::size_t room = out.size();
    std::size_t done = 0;
    const auto advance = [&](std::size_t put) {
        to += put;
        room -= put;
        offset += put;
        done += put;
    };

    if (offset < kColumnsHeaderBytes) {
        char header[kColumnsHeaderBytes] = { 'T', 'W', 'C', '1' };
        putNumber(header + 4, static_cast<std::uint32_t>(encoding.times));
        putNumber(header + 8, static_cast<std::uint32_t>(encoding.volts));
        putNumber(header + 12, encoding.decimals);
        putNumber(header + 16, static_cast<double>(n));
        putNumber(header + 24, encoding.timeBase);
        const std::size_t put = std::min(room, kColumnsHeaderBytes - offset);
        std::memcpy(to, header + offset, put);
        advance(put);
    }

    const std::size_t timeAt = kColumnsHeaderBytes;
    if (room > 0 && offset >= timeAt && offset < timeAt + encoding.timeBytes()) {
        const double base = encoding.timeBase;
        const double* times = columns.times.data();
        const std::size_t at = offset - timeAt;
        advance(encoding.times == Times::seconds
                ? putSection(n, 4, encoding.timeBytes(), at, to, room,
                    [&](std::size_t i, char* p) {
                        putNumber(p, static_cast<std::int32_t>(secondsOf(times[i], base)));
                    })
                : putSection(n, 8, encoding.timeBytes(), at, to, room,
                    [&](std::size_t i, char* p) { putNumber(p, times[i]); }));
    }

    const std::size_t voltAt = timeAt + encoding.timeBytes();
    if (room > 0 && offset >= voltAt && offset < voltAt + encoding.voltBytes()) {
        const std::uint32_t decimals = encoding.decimals;
        const double* volts = columns.volts.data();
        const std::size_t at = offset - voltAt;
        switch (encoding.volts) {
        case Volts::int16:
            advance(putSection(n, 2, encoding.voltBytes(), at, to, room, [&](std::size_t i, char* p) {
                putNumber(p, static_cast<std::int16_t>(scaledVolts(volts[i], decimals)));
            }));
            break;
        case Volts::int32:
            advance(putSection(n, 4, encoding.voltBytes(), at, to, room, [&](std::size_t i, char* p) {
                putNumber(p, static_cast<std::int32_t>(scaledVolts(volts[i], decimals)));
            }));
            break;
        case Volts::doubles:
            advance(putSection(n, 8, encoding.voltBytes(), at, to, room,
                [&](std::size_t i, char* p) { putNumber(p, volts[i]); }));
            break;
        }
    }
    return done;
}

std::shared_ptr<const FastChart> makeFastChart(FastChart made, unsigned threads)
{
    // A year's columns fill hundreds of megabytes; whoever lets go of the chart last, often
    // the window's thread, need not wait while they are given back.
    constexpr std::size_t kReleasedInBackground = std::size_t { 1 } << 20;
    std::shared_ptr<FastChart> chart(new FastChart, [](FastChart* c) {
        if (c->columns.times.size() < kReleasedInBackground)
            delete c;
        else
            releaseInBackground([c] {
                // A slice at a time first: unmapping it all at once would hold up every page
                // fault of the program's other threads, the window's among them.
                constexpr std::size_t kSlice = std::size_t { 16 } << 20;
                for (const std::vector<double>* column : { &c->columns.times, &c->columns.volts }) {
                    const auto* bytes = reinterpret_cast<const char*>(column->data());
                    const std::size_t size = column->size() * sizeof(double);
                    for (std::size_t at = 0; at < size; at += kSlice)
                        releasePages(bytes + at, std::min(kSlice, size - at));
                }
                delete c;
            });
    });
    static std::atomic<std::uint64_t> lastId = 0;
    *chart = std::move(made);
    chart->id = ++lastId;
    chart->encoding = planColumns(chart->columns, threads);
    return chart;
}

bool samePageButDate(const FastChart& shown, const FastChart& next)
{
    if (shown.date.empty() || next.date.empty())
        return shown.page == next.page;
    // Left to right, as the page's split and join do it.
    std::string replaced;
    replaced.reserve(next.page.size());
    std::string_view rest = shown.page;
    for (std::size_t at = rest.find(shown.date); at != std::string_view::npos; at = rest.find(shown.date)) {
        replaced.append(rest.substr(0, at)).append(next.date);
        rest.remove_prefix(at + shown.date.size());
    }
    replaced.append(rest);
    return replaced == next.page;
}

} // namespace tarnwick
