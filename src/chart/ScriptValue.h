#pragma once

#include <cstddef>
#include <string_view>

namespace tarnwick {

// Log values are copied into the chart page's script. Only values of these shapes may
// go there, so that no log can change the script beyond the value it stands for.

/// `text` without the blanks at either end (the blanks a value may stand between).
std::string_view trimBlanks(std::string_view text);

/// Optional blanks, an optional sign, digits with at most one decimal point, an
/// optional exponent, optional blanks ("12.64", " 12.64", "-3", ".5", "1e3").
bool isPlainNumber(std::string_view value);

/// Optional blanks around a text between two quotation marks of one kind, holding no
/// quotation mark, backslash, "<" or ">" ("'12.64'", "\"12,64\"").
bool isPlainQuotedText(std::string_view value);

/// A plain number as the page's script must see it to read the value the log holds: the
/// superfluous leading zeros of its integer digits dropped ("012" -> "12", "07.50" -> "7.50",
/// "000" -> "0", "-00.5" -> "-0.5"), which a script would read as octal or refuse. A number
/// of exactly two digits ("08", "05") reads right and is kept. The text is `head` then `tail`.
struct ScriptNumber {
    std::string_view head; ///< blanks and sign
    std::string_view tail; ///< the digits from the first one kept, and the rest
    std::size_t size() const { return head.size() + tail.size(); }
};
ScriptNumber scriptNumber(std::string_view plainNumber);

/// Time parts separated by ":", each a plain number ("14:05:30", "9:05").
bool isPlainTime(std::string_view time);

/// Only characters that cannot end or escape the quoted title text it is put in:
/// letters, digits, blanks and "/+-.$".
bool isPlainDateText(std::string_view date);

} // namespace tarnwick
