#include "FuzzChecks.h"

#include "PlaceholderValues.h"
#include "base/Resource.h"
#include "chart/DateUtc.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace tarnwick::fuzz {

namespace {

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

// "'<anything>'<tail>": a quoted value followed by a fixed tail.
bool isQuotedThen(std::string_view message, std::string_view tail)
{
    return message.size() >= 2 + tail.size() && message.front() == '\''
        && endsWith(message, "'" + std::string(tail));
}

// "<start>"<path>". <reason>" with a path and a reason.
bool isFileMessage(std::string_view message, std::string_view start)
{
    if (!startsWith(message, start))
        return false;
    const std::size_t close = message.rfind("\". ");
    return close != std::string_view::npos && close > start.size() && close + 3 < message.size();
}

std::string replaceAll(std::string_view text, std::string_view marker, std::string_view by)
{
    std::string result;
    for (std::size_t found; (found = text.find(marker)) != std::string_view::npos;) {
        result.append(text.substr(0, found)).append(by);
        text.remove_prefix(found + marker.size());
    }
    return result.append(text);
}

bool isNumberChar(char c)
{
    return isDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Reads `expected` at `pos` of `text`.
bool take(std::string_view text, std::size_t& pos, std::string_view expected)
{
    if (text.substr(pos, expected.size()) != expected)
        return false;
    pos += expected.size();
    return true;
}

// Volts up to the point's closing "],": a plain number (blanks allowed around it) or a
// quoted text without marks, backslash or angle brackets.
bool takeVolts(std::string_view text, std::size_t& pos)
{
    std::size_t i = pos;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == '\'' || text[i] == '"')) {
        const char mark = text[i];
        for (++i; i < text.size() && text[i] != mark; ++i) {
            const char c = text[i];
            if (c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>' || c == '\r' || c == '\n'
                || c == '\0')
                return false;
        }
        if (i == text.size())
            return false;
        ++i;
        while (i < text.size() && text[i] == ' ')
            ++i;
    } else {
        bool digit = false;
        for (; i < text.size() && (isNumberChar(text[i]) || text[i] == ' '); ++i)
            digit = digit || isDigit(text[i]);
        if (!digit)
            return false;
    }
    pos = i;
    return true;
}

} // namespace

void expect(bool condition, std::string_view what)
{
    if (condition)
        return;
    std::fprintf(stderr, "\n*** fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

std::vector<std::string_view> referenceLines(std::string_view text)
{
    constexpr std::size_t kNone = std::string_view::npos;
    std::vector<std::string_view> lines;
    std::size_t start = kNone; // where the open line's text starts
    std::size_t textEnd = 0; // where it stopped when NULs followed
    bool inNuls = false; // NULs after the open line's text
    bool afterCr = false; // a CR, perhaps NULs: an LF now is part of its line end
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') {
            if (start != kNone && !inNuls) {
                inNuls = true;
                textEnd = i;
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            lines.push_back(
                start == kNone ? text.substr(i, 0) : text.substr(start, (inNuls ? textEnd : i) - start));
            start = kNone;
            inNuls = false;
            afterCr = c == '\r';
            continue;
        }
        afterCr = false;
        if (inNuls) {
            lines.push_back(text.substr(start, textEnd - start));
            start = kNone;
            inNuls = false;
        }
        if (start == kNone)
            start = i;
    }
    if (start != kNone)
        lines.push_back(text.substr(start, (inNuls ? textEnd : text.size()) - start));
    return lines;
}

Outcome classifyMessage(std::string_view message)
{
    constexpr std::string_view kListIndex = "List index out of bounds (";
    if (startsWith(message, "Line ")) {
        const std::size_t colon = message.find(": ");
        const bool numbered = colon != std::string_view::npos && allDigits(message.substr(5, colon - 5));
        const std::string_view rest = numbered ? message.substr(colon + 2) : std::string_view();
        if (startsWith(rest, kListIndex) && endsWith(rest, ")")) {
            const std::string_view index
                = rest.substr(kListIndex.size(), rest.size() - kListIndex.size() - 1);
            return index.size() == 1 && index[0] >= '0' && index[0] <= '3' ? Outcome::ListIndex
                                                                           : Outcome::Unknown;
        }
        if (isQuotedThen(rest, " is not a valid integer value"))
            return Outcome::NotInteger;
        if (isQuotedThen(rest, " is not a number") || isQuotedThen(rest, " is not a time")
            || isQuotedThen(rest, " is not a number (longer than 64 characters)"))
            return Outcome::NotPlainValue;
        return Outcome::Unknown;
    }
    if (isQuotedThen(message, " cannot stand in the chart title"))
        return Outcome::DateNotPlain;
    if (isFileMessage(message, "Cannot open file \""))
        return Outcome::CannotOpen;
    if (isFileMessage(message, "Cannot create file \""))
        return Outcome::CannotCreate;
    if (message == "Stream write error")
        return Outcome::StreamWrite;
    return Outcome::Unknown;
}

bool isSafeSeries(std::string_view series, std::size_t* points)
{
    std::size_t pos = 0;
    std::size_t count = 0;
    if (!take(series, pos, "["))
        return false;
    while (pos < series.size() && series[pos] == '[') {
        if (!take(series, pos, "[Date.UTC("))
            return false;
        // At least year, month, day and one time value, none of them empty.
        std::size_t args = 1;
        bool empty = true;
        for (; pos < series.size() && series[pos] != ')'; ++pos) {
            const char c = series[pos];
            if (c == ',') {
                if (empty)
                    return false;
                ++args;
                empty = true;
            } else if (isNumberChar(c)) {
                empty = false;
            } else {
                return false;
            }
        }
        if (empty || args < 4 || !take(series, pos, "),") || !takeVolts(series, pos)
            || !take(series, pos, "],"))
            return false;
        ++count;
    }
    if (!take(series, pos, "],") || pos != series.size())
        return false;
    if (points)
        *points = count;
    return true;
}

bool columnsMatchSeries(std::string_view series, ColumnSpans columns)
{
    std::size_t point = 0;
    for (std::size_t pos = series.find("[Date.UTC("); pos != std::string_view::npos;
         pos = series.find("[Date.UTC(", pos), ++point) {
        pos += 10;
        const std::size_t close = series.find("),", pos);
        const std::size_t end = series.find("],", close);
        std::vector<std::int64_t> args;
        for (std::size_t start = pos; start < close;) {
            const std::size_t comma = std::min(series.find(',', start), close);
            std::int64_t value = 0;
            const auto [ptr, error] = std::from_chars(series.data() + start, series.data() + comma, value);
            if (error != std::errc() || ptr != series.data() + comma)
                return false;
            args.push_back(value);
            start = comma + 1;
        }
        args.resize(6, 0);
        double volts = 0;
        const std::string_view voltsText = series.substr(close + 2, end - close - 2);
        const auto [ptr, error]
            = std::from_chars(voltsText.data(), voltsText.data() + voltsText.size(), volts);
        if (error != std::errc() || ptr != voltsText.data() + voltsText.size()
            || point >= columns.times.size())
            return false;
        const double time = dateUtc(args[0], args[1], args[2], args[3], args[4], args[5]);
        if (std::memcmp(&time, &columns.times[point], sizeof time) != 0
            || std::memcmp(&volts, &columns.volts[point], sizeof volts) != 0)
            return false;
        pos = end;
    }
    return point == columns.times.size() && point == columns.volts.size();
}

bool isSafeDate(std::string_view date)
{
    for (char c : date) {
        const bool printable = c >= ' ' && c <= '~';
        if (!printable || c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>' || c == '%')
            return false;
    }
    return true;
}

std::string_view checkBuiltInPage(std::string_view page, std::string_view date)
{
    const std::vector<std::string_view> templateLines = referenceLines(findResource("HIGHTEMPLATE"));
    std::vector<std::string_view> pageLines;
    for (std::size_t start = 0; start < page.size();) {
        const std::size_t end = page.find("\r\n", start);
        expect(end != std::string_view::npos, "page: every line ends with CR LF");
        pageLines.push_back(page.substr(start, end - start));
        start = end + 2;
    }
    expect(pageLines.size() == templateLines.size(), "page: as many lines as the template");
    expect(isSafeDate(date), "page: recorded date is safe in the title");

    std::string_view series;
    bool dataSeen = false;
    for (std::size_t i = 0; i < templateLines.size(); ++i) {
        const std::string_view line = pageLines[i];
        expect(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
            "page: no stray CR, LF or NUL in a line");
        if (templateLines[i].find("%%") == std::string_view::npos) {
            expect(line == templateLines[i], "page: a line without placeholders is unchanged");
            continue;
        }
        namespace values = tarnwick::test::placeholders;
        std::string expected = replaceAll(templateLines[i], "%%TITLE%%", values::kTitle);
        expected = replaceAll(expected, "%%TICKINTERVAL%%", values::kTickInterval);
        expected = replaceAll(expected, "%%VGRID%%", values::kVGrid);
        expected = replaceAll(expected, "%%DATE%%", date);
        const std::size_t marker = expected.find("%%DATA%%");
        if (marker == std::string::npos) {
            expect(line == expected, "page: fixed values and the date in place");
            continue;
        }
        expect(!dataSeen && expected.find("%%DATA%%", marker + 1) == std::string::npos,
            "built-in template has one data placeholder");
        dataSeen = true;
        const std::string_view prefix = std::string_view(expected).substr(0, marker);
        const std::string_view suffix = std::string_view(expected).substr(marker + 8);
        expect(line.size() >= prefix.size() + suffix.size() && startsWith(line, prefix)
                && endsWith(line, suffix),
            "page: data line keeps the template's text around the series");
        series = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
        expect(series.find_first_of("<>\\") == std::string_view::npos,
            "page: no '<', '>' or backslash in the series");
        expect(isSafeSeries(series), "page: series text is well formed");
    }
    expect(dataSeen, "built-in template has a data placeholder");
    return series;
}

void writeWholeFile(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    expect(fd >= 0, "scratch file can be created");
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        expect(done > 0, "scratch file can be written");
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    ::close(fd);
}

std::string makeTemporaryFolder()
{
    static std::vector<std::string> folders;
    static std::once_flag cleanup;
    std::call_once(cleanup, [] {
        std::atexit([] {
            std::error_code ignored;
            for (const std::string& folder : folders)
                std::filesystem::remove_all(folder, ignored);
        });
    });
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-fuzz-XXXXXX").string();
    expect(::mkdtemp(pattern.data()) != nullptr, "temporary folder can be made");
    folders.push_back(pattern);
    return pattern;
}

} // namespace tarnwick::fuzz
