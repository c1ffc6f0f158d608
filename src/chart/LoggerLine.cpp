#include "chart/LoggerLine.h"

#include "base/Load8.h"
#include "chart/DateUtc.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace tarnwick {

namespace {

// Eight bytes of a line form: "9" stands for any decimal digit, other characters for themselves.
struct WordPattern {
    std::uint64_t literalMask = 0;
    std::uint64_t literals = 0;

    explicit constexpr WordPattern(const char (&form)[9])
    {
        for (int i = 0; i < 8; ++i) {
            if (form[i] != '9') {
                literalMask |= std::uint64_t { 0xFF } << (8 * i);
                literals |= std::uint64_t { static_cast<unsigned char>(form[i]) } << (8 * i);
            }
        }
    }

    bool matches(std::uint64_t word) const
    {
        constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u;
        constexpr std::uint64_t kThrees = 0x3030303030303030u;
        constexpr std::uint64_t kSixes = 0x0606060606060606u;
        // Literal places are set to "0" so that one test checks every digit place: a
        // byte is a digit when its high nibble is 3 and adding 6 keeps it so.
        const std::uint64_t digits = (word & ~literalMask) | (kThrees & literalMask);
        return (word & literalMask) == literals && (digits & kHighNibbles) == kThrees
            && ((digits + kSixes) & kHighNibbles) == kThrees;
    }
};

// The 20 bytes before the volts, seen as three overlapping words.
constexpr WordPattern kBytes0To7("99/99/99");
constexpr WordPattern kBytes8To15("99 99:99");
constexpr WordPattern kBytes12To19("9:99:99,");
constexpr std::size_t kVoltsStart = 20;

// "00" to "99" one after the other: the month text without a division.
constexpr std::array<char, 200> kTwoDigits = [] {
    std::array<char, 200> digits {};
    for (int i = 0; i < 100; ++i) {
        digits[2 * i] = static_cast<char>('0' + i / 10);
        digits[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return digits;
}();
constexpr std::size_t kLongestVolts = 16;

// Digits with at most one decimal point, at least one digit, and no leading zero the page
// would drop: a plain number as it stands.
bool isLoggerVolts(std::string_view volts)
{
    if (volts.size() > 1 && volts[0] == '0' && volts[1] != '.')
        return false;
    int points = 0;
    int digits = 0;
    for (char c : volts) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

constexpr double kPowersOfTen[]
    = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16 };

// The volts as the script reads them. Up to 15 digits the digits and the power of ten are
// both exact doubles, so one division rounds correctly; longer ones go to from_chars.
double voltsValue(std::string_view volts)
{
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool point = false;
    for (char c : volts) {
        if (c == '.') {
            point = true;
            continue;
        }
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        ++count;
        fraction += point ? 1 : 0;
    }
    if (count <= 15)
        return static_cast<double>(digits) / kPowersOfTen[fraction];
    double value = 0;
    std::from_chars(volts.data(), volts.data() + volts.size(), value);
    return value;
}

int twoDigits(const char* p)
{
    return (p[0] - '0') * 10 + (p[1] - '0');
}

} // namespace

bool appendLoggerPoint(std::string_view line, TextBuffer& series, ChartColumns* columns)
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    if (line.size() <= kVoltsStart || line.size() > kVoltsStart + kLongestVolts)
        return false;
    const char* p = line.data();
    if (!kBytes0To7.matches(load8(p)) || !kBytes8To15.matches(load8(p + 8))
        || !kBytes12To19.matches(load8(p + 12)))
        return false;
    const std::string_view volts = line.substr(kVoltsStart);
    // A year with a leading zero is written without it: the general road does that.
    if (p[6] == '0' || !isLoggerVolts(volts))
        return false;

    // Month text: the month part minus one, two digits ("00" for 01), or "-01" for 00.
    const int month = (p[3] - '0') * 10 + (p[4] - '0');
    const std::size_t monthSize = month == 0 ? 3 : 2;

    // "[Date.UTC(" yyyy "," month "," dd "," hh,mm,ss ")," volts "],". Copies of fixed
    // size only: a short copy of varying size costs more than the whole rest here.
    char* out = series.extend(31 + monthSize + volts.size());
    std::memcpy(out, "[Date.UTC(", 10);
    std::memcpy(out + 10, p + 6, 4);
    out[14] = ',';
    if (month == 0)
        std::memcpy(out + 15, "-01", 3);
    else
        std::memcpy(out + 15, kTwoDigits.data() + 2 * (month - 1), 2);
    out += 15 + monthSize;
    out[0] = ',';
    std::memcpy(out + 1, p, 2);
    out[3] = ',';
    // "hh:mm:ss" becomes "hh,mm,ss": the colons sit at bytes 2 and 5 of the word.
    constexpr std::uint64_t kColonsToCommas
        = std::uint64_t { ':' ^ ',' } << 16 | std::uint64_t { ':' ^ ',' } << 40;
    const std::uint64_t time = load8(p + 11) ^ kColonsToCommas;
    std::memcpy(out + 4, &time, 8);
    std::memcpy(out + 12, "),", 2);
    out += 14;
    for (char c : volts)
        *out++ = c;
    std::memcpy(out, "],", 2);

    if (columns) {
        // A day's readings share their date: its start is worked out once for them all.
        // Whole milliseconds far below 2^53 add up exactly, as in dateUtc.
        struct DayStart {
            std::uint64_t head = 0, tail = 0; ///< bytes 0 to 7 and 2 to 9 of "dd/mm/yyyy"
            double ms = 0;
            bool known = false;
        };
        thread_local DayStart day;
        const std::uint64_t head = load8(p);
        const std::uint64_t tail = load8(p + 2);
        if (!day.known || head != day.head || tail != day.tail) {
            const int year = twoDigits(p + 6) * 100 + twoDigits(p + 8);
            day = { head, tail, dateUtc(year, month - 1, twoDigits(p), 0, 0, 0), true };
        }
        const int seconds = twoDigits(p + 11) * 3600 + twoDigits(p + 14) * 60 + twoDigits(p + 17);
        columns->times.push_back(day.ms + 1000.0 * seconds);
        columns->volts.push_back(voltsValue(volts));
    }
    return true;
}

} // namespace tarnwick
