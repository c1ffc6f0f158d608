#include "chart/SeriesChunk.h"

#include "base/Error.h"
#include "chart/DateUtc.h"
#include "chart/FieldCursor.h"
#include "chart/IntegerText.h"
#include "chart/LineList.h"
#include "chart/LoggerLine.h"
#include "chart/ScriptValue.h"

#include <charconv>
#include <cstring>

namespace tarnwick {

namespace {

constexpr SeparatorSet kFieldSeparators(",");
constexpr SeparatorSet kStampSeparators(" /");
constexpr std::string_view kPointStart = "[Date.UTC(";
constexpr std::string_view kPointMiddle = "),";
constexpr std::string_view kPointEnd = "],";
// Pieces of the plain form have at most this many digits, so Date.UTC stays exact.
constexpr std::size_t kLongestPiece = 4;

// Thrown within a line's conversion; the chunk turns it into its fault.
struct Fault {
    std::string message;
};

[[noreturn]] void throwListIndex(int index)
{
    throw Fault { "List index out of bounds (" + std::to_string(index) + ")" };
}

[[noreturn]] void throwNotPlain(std::string_view value, std::string_view what)
{
    // A damaged card can hold megabytes in one field; the start of it tells the user enough.
    constexpr std::size_t kShownLength = 60;
    std::string shown(value.substr(0, kShownLength));
    if (value.size() > kShownLength)
        shown += "...";
    throw Fault { "'" + shown + "' is not " + std::string(what) };
}

char* put(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* put(char* out, const ScriptNumber& number)
{
    return put(put(out, number.head), number.tail);
}

// A piece of the plain form: one to four decimal digits.
bool pieceValue(std::string_view text, std::int64_t& value)
{
    if (text.empty() || text.size() > kLongestPiece)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Volts of the plain form: an optional "-", digits with at most one ".", as the script
// reads the literal (from_chars rounds correctly, as the script does).
bool voltsValue(std::string_view text, double& value)
{
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    int points = 0, count = 0;
    for (char c : digits) {
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            ++count;
        else
            return false;
    }
    if (count == 0 || points > 1)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

struct LineReading {
    bool plain = false;
    double time = 0;
    double volts = 0;
};

LineReading plainReading(std::string_view day, std::string_view month, std::string_view year,
    std::string_view time, std::string_view volts)
{
    LineReading reading;
    std::int64_t d, m, y, parts[3] = { 0, 0, 0 };
    if (!pieceValue(day, d) || !pieceValue(month, m) || !pieceValue(year, y))
        return reading;
    int count = 0;
    for (std::size_t start = 0;; ++count) {
        const std::size_t colon = time.find(':', start);
        if (count == 3 || !pieceValue(time.substr(start, colon - start), parts[count]))
            return reading;
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (count < 1 || !voltsValue(volts, reading.volts))
        return reading;
    reading.time = dateUtc(y, m - 1, d, parts[0], parts[1], parts[2]);
    reading.plain = true;
    return reading;
}

// One line of the log: skipped, appended as one point, or a Fault.
void convertLine(std::string_view line, bool columns, SeriesChunk& chunk)
{
    FieldCursor fields(line, kFieldSeparators);
    std::string_view stamp;
    if (!fields.next(stamp))
        throwListIndex(0);
    if (stamp.front() < '0' || stamp.front() > '9')
        return;

    FieldCursor partCursor(stamp, kStampSeparators);
    std::string_view parts[4];
    int count = 0;
    while (count < 4 && partCursor.next(parts[count]))
        ++count;
    if (count < 4)
        throwListIndex(count);
    const std::string_view day = parts[0], month = parts[1], year = parts[2], time = parts[3];

    const auto monthNumber = parseIntegerText(month);
    if (!monthNumber)
        throw Fault { "'" + std::string(month) + "' is not a valid integer value" };
    const ShortText monthValue = monthText(*monthNumber);
    // Checked before recording, so the recorded date only ever holds plain values.
    if (!isPlainNumber(day))
        throwNotPlain(day, "a number");
    if (!isPlainNumber(year))
        throwNotPlain(year, "a number");
    if (!isPlainTime(time))
        throwNotPlain(time, "a time");
    if (!chunk.recorded) {
        chunk.recorded = true;
        chunk.time.clear();
        for (char c : time) {
            if (c != ':' && c != ',')
                chunk.time += c;
        }
        chunk.date.assign(day).append("/").append(month).append("/").append(year);
    }

    std::string_view volts;
    if (!fields.next(volts))
        throwListIndex(1);
    // No logger writes more; a line without its end can make this a whole card's worth.
    constexpr std::size_t kLongestVolts = 64;
    if (volts.size() > kLongestVolts)
        throwNotPlain(volts, "a number (longer than 64 characters)");
    const bool quoted = !isPlainNumber(volts);
    if (quoted && !isPlainQuotedText(volts))
        throwNotPlain(volts, "a number");

    if (chunk.plain && columns) {
        const LineReading reading = plainReading(day, month, year, time, volts);
        if (reading.plain) {
            chunk.columns.times.push_back(reading.time);
            chunk.columns.volts.push_back(reading.volts);
        } else {
            chunk.plain = false;
            chunk.columns = {};
        }
    }

    const ScriptNumber dayText = scriptNumber(day), yearText = scriptNumber(year);
    const ScriptNumber voltsText
        = quoted ? ScriptNumber { volts, volts.substr(volts.size()) } : scriptNumber(volts);
    // The time's pieces are written one by one, so it takes at most its own size.
    const std::string_view monthView = monthValue.view();
    const std::size_t size = kPointStart.size() + yearText.size() + 1 + monthView.size() + 1 + dayText.size()
        + 1 + time.size() + kPointMiddle.size() + voltsText.size() + kPointEnd.size();
    char* const start = chunk.text.extend(size);
    char* out = start;
    out = put(out, kPointStart);
    out = put(out, yearText);
    *out++ = ',';
    out = put(out, monthView);
    *out++ = ',';
    out = put(out, dayText);
    *out++ = ',';
    for (std::size_t pieceStart = 0;;) {
        const std::size_t colon = time.find(':', pieceStart);
        out = put(out, scriptNumber(time.substr(pieceStart, colon - pieceStart)));
        if (colon == std::string_view::npos)
            break;
        *out++ = ',';
        pieceStart = colon + 1;
    }
    out = put(out, kPointMiddle);
    out = put(out, voltsText);
    out = put(out, kPointEnd);
    chunk.text.shrink(size - static_cast<std::size_t>(out - start));
}

} // namespace

void SeriesChunk::clear()
{
    text.clear();
    columns.times.clear();
    columns.volts.clear();
    plain = true;
    lines = 0;
    recorded = false;
    date.clear();
    time.clear();
    fault.reset();
    leftOut.clear();
}

void convertChunk(std::string_view text, bool columns, SeriesChunk& chunk, bool leaveOut)
{
    chunk.clear();
    // A point text is about 1.4 times its line; untouched reserve costs no memory.
    chunk.text.reserve(text.size() * 2 + 16);
    if (columns) {
        // No line of the plain form is shorter than 11 bytes and its line end.
        chunk.columns.times.reserve(text.size() / 12 + 1);
        chunk.columns.volts.reserve(text.size() / 12 + 1);
    }
    LineCursor lines(text);
    std::string_view line;
    while (lines.next(line)) {
        ++chunk.lines;
        // Once a reading is recorded, the logger's own lines take a quicker road to the
        // same point text.
        if (chunk.recorded
            && appendLoggerPoint(line, chunk.text, columns && chunk.plain ? &chunk.columns : nullptr))
            continue;
        const bool recorded = chunk.recorded;
        try {
            convertLine(line, columns, chunk);
        } catch (Fault& fault) {
            if (!leaveOut) {
                chunk.fault = LineFault { chunk.lines, std::move(fault.message) };
                return;
            }
            // A line left out records no first reading; nothing else of it was kept.
            chunk.recorded = recorded;
            chunk.leftOut.push_back(LineFault { chunk.lines, std::move(fault.message) });
        }
    }
}

} // namespace tarnwick
