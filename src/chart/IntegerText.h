#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// Reads an integer text: an optional sign, then decimal digits (leading zeros allowed,
/// 32-bit signed range) or hexadecimal digits after "$", "x", "X", "0x" or "0X" (32 bits).
/// Nothing may follow the digits. Empty when `text` is not one.
std::optional<std::int32_t> parseIntegerText(std::string_view text);

/// parseIntegerText, throwing "'<text>' is not a valid integer value".
std::int32_t integerTextValue(std::string_view text);

/// A short text held by value, so that making one allocates nothing.
struct ShortText {
    char bytes[24];
    std::uint8_t size;
    std::string_view view() const { return { bytes, size }; }
};

/// The month text for a month part: the month minus one in decimal, with at least two
/// digits after an optional minus sign (1 gives "00", 11 gives "10", 0 gives "-01").
ShortText monthText(std::int32_t month);

} // namespace tarnwick
