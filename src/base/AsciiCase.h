#pragma once

#include <algorithm>
#include <string_view>

namespace tarnwick {

/// `c` in lower case when it is an ASCII capital; any other byte unchanged, whatever the locale.
constexpr char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Whether `a` and `b` are the same text with ASCII letters compared regardless of case.
constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return asciiLower(x) == asciiLower(y);
    });
}

} // namespace tarnwick
