#include "chart/SeriesText.h"

#include "chart/Error.h"
#include "chart/FieldCursor.h"
#include "chart/IntegerText.h"
#include "chart/LineList.h"
#include "chart/LoggerLine.h"
#include "chart/ScriptValue.h"

#include <cstring>
#include <string>

namespace tarnwick {

namespace {

constexpr SeparatorSet kFieldSeparators(",");
constexpr SeparatorSet kStampSeparators(" /");
constexpr std::string_view kPointStart = "[Date.UTC(";
constexpr std::string_view kPointMiddle = "),";
constexpr std::string_view kPointEnd = "],";

[[noreturn]] void throwListIndex(int index)
{
    throw Error("List index out of bounds (" + std::to_string(index) + ")");
}

[[noreturn]] void throwNotPlain(std::size_t lineNumber, std::string_view value, std::string_view what)
{
    // A damaged card can hold megabytes in one field; the start of it tells the user enough.
    constexpr std::size_t kShownLength = 60;
    std::string shown(value.substr(0, kShownLength));
    if (value.size() > kShownLength)
        shown += "...";
    throw Error("Line " + std::to_string(lineNumber) + ": '" + shown + "' is not " + std::string(what));
}

char* put(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

void recordFirstReading(std::string_view day, std::string_view month, std::string_view year,
    std::string_view time, RunState& state)
{
    std::string recordedTime;
    for (char c : time) {
        if (c != ':' && c != ',')
            recordedTime += c;
    }
    state.FirstReadingTime = std::move(recordedTime);
    state.FirstReadingDate.assign(day).append("/").append(month).append("/").append(year);
}

// One line of the log: skipped, appended as one point, or an error.
void convertLine(std::string_view line, std::size_t lineNumber, RunState& state, TextBuffer& series)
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

    const ShortText monthValue = monthText(integerTextValue(month));
    // Checked before recording, so the recorded date only ever holds plain values.
    if (!isPlainNumber(day))
        throwNotPlain(lineNumber, day, "a number");
    if (!isPlainNumber(year))
        throwNotPlain(lineNumber, year, "a number");
    if (!isPlainTime(time))
        throwNotPlain(lineNumber, time, "a time");
    if (state.FirstReadingTime.empty())
        recordFirstReading(day, month, year, time, state);

    std::string_view volts;
    if (!fields.next(volts))
        throwListIndex(1);
    if (!isPlainNumber(volts) && !isPlainQuotedText(volts))
        throwNotPlain(lineNumber, volts, "a number");

    const std::string_view monthView = monthValue.view();
    const std::size_t size = kPointStart.size() + year.size() + 1 + monthView.size() + 1 + day.size() + 1
        + time.size() + kPointMiddle.size() + volts.size() + kPointEnd.size();
    char* out = series.extend(size);
    out = put(out, kPointStart);
    out = put(out, year);
    *out++ = ',';
    out = put(out, monthView);
    *out++ = ',';
    out = put(out, day);
    *out++ = ',';
    for (char c : time)
        *out++ = c == ':' ? ',' : c;
    out = put(out, kPointMiddle);
    out = put(out, volts);
    put(out, kPointEnd);
}

} // namespace

TextBuffer buildSeriesText(std::string_view logText, RunState& state)
{
    TextBuffer series;
    // A point text is about 1.4 times its line; untouched reserve costs no memory.
    series.reserve(logText.size() * 2 + 16);
    series.append("[");
    LineCursor lines(logText);
    std::string_view line;
    std::size_t lineNumber = 0;
    while (lines.next(line)) {
        ++lineNumber;
        // Once the first reading is recorded, the logger's own lines take a quicker road
        // to the same point text.
        if (state.FirstReadingTime.empty() || !appendLoggerPoint(line, series))
            convertLine(line, lineNumber, state, series);
    }
    series.append("],");
    return series;
}

} // namespace tarnwick
