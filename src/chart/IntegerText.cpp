#include "chart/IntegerText.h"

#include "base/Error.h"

namespace tarnwick {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> parseIntegerText(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;

    // Accumulated in 64 bits and checked after every digit, so leading zeros never overflow.
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    for (; i < text.size(); ++i) {
        const int digit = hex ? hexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (magnitude > limit)
            return std::nullopt;
    }
    // Hexadecimal texts name 32-bit patterns ($FFFFFFFF is -1); the sign then negates the pattern.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

std::int32_t integerTextValue(std::string_view text)
{
    if (const auto value = parseIntegerText(text))
        return *value;
    throw Error("'" + std::string(text) + "' is not a valid integer value");
}

ShortText monthText(std::int32_t month)
{
    // Worked out in 64 bits: the lowest month part goes one below the 32-bit range.
    const std::int64_t value = std::int64_t { month } - 1;
    std::uint64_t magnitude
        = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (count < 2)
        digits[count++] = '0';

    ShortText text {};
    if (value < 0)
        text.bytes[text.size++] = '-';
    while (count > 0)
        text.bytes[text.size++] = digits[--count];
    return text;
}

} // namespace tarnwick
