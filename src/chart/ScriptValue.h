#pragma once

#include <string_view>

namespace tarnwick {

// Log values are copied into the chart page's script. Only values of these shapes may
// go there, so that no log can change the script beyond the value it stands for.

/// Optional blanks, an optional sign, digits with at most one decimal point, an
/// optional exponent, optional blanks ("12.64", " 12.64", "-3", ".5", "1e3").
bool isPlainNumber(std::string_view value);

/// Optional blanks around a text between two quotation marks of one kind, holding no
/// quotation mark, backslash, "<" or ">" ("'12.64'", "\"12,64\"").
bool isPlainQuotedText(std::string_view value);

/// Time parts separated by ":", each a plain number ("14:05:30", "9:05").
bool isPlainTime(std::string_view time);

/// Only characters that cannot end or escape the quoted title text it is put in:
/// letters, digits, blanks and "/+-.$".
bool isPlainDateText(std::string_view date);

} // namespace tarnwick
