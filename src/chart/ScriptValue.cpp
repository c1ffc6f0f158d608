#include "chart/ScriptValue.h"

namespace tarnwick {

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool isPlainNumber(std::string_view value)
{
    const std::string_view text = trimBlanks(value);
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    for (; i < n && isDigit(text[i]); ++i)
        ++digits;
    if (i < n && text[i] == '.') {
        for (++i; i < n && isDigit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < n && isDigit(text[i]))
            ++i;
        if (i == start)
            return false;
    }
    return i == n;
}

ScriptNumber scriptNumber(std::string_view plainNumber)
{
    std::size_t start = 0;
    while (start < plainNumber.size()
        && (plainNumber[start] == ' ' || plainNumber[start] == '+' || plainNumber[start] == '-'))
        ++start;
    std::size_t digitsEnd = start;
    while (digitsEnd < plainNumber.size() && isDigit(plainNumber[digitsEnd]))
        ++digitsEnd;
    const std::string_view rest = plainNumber.substr(digitsEnd);
    const bool twoDigitsAlone
        = digitsEnd - start == 2 && rest.find_first_not_of(' ') == std::string_view::npos;
    std::size_t kept = start;
    if (!twoDigitsAlone) {
        while (digitsEnd - kept > 1 && plainNumber[kept] == '0')
            ++kept;
    }
    return { plainNumber.substr(0, start), plainNumber.substr(kept) };
}

bool isPlainQuotedText(std::string_view value)
{
    const std::string_view text = trimBlanks(value);
    if (text.size() < 2 || (text.front() != '\'' && text.front() != '"') || text.back() != text.front())
        return false;
    for (char c : text.substr(1, text.size() - 2)) {
        if (c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>')
            return false;
    }
    return true;
}

bool isPlainTime(std::string_view time)
{
    for (;;) {
        const std::size_t colon = time.find(':');
        if (!isPlainNumber(time.substr(0, colon)))
            return false;
        if (colon == std::string_view::npos)
            return true;
        time.remove_prefix(colon + 1);
    }
}

bool isPlainDateText(std::string_view date)
{
    for (char c : date) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !isDigit(c) && c != ' ' && c != '/' && c != '+' && c != '-' && c != '.' && c != '$')
            return false;
    }
    return true;
}

} // namespace tarnwick
