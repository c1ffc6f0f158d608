#pragma once

#include "base/FileText.h"

#include <string>

namespace tarnwick {

/// The text of a log file as 8-bit text: a UTF-8 byte-order mark at its start is skipped,
/// and UTF-16 text (either byte order, with its mark) is read as the same characters in
/// 8 bits. Throws "Cannot open file" as readWholeFile does, and for UTF-16 text holding
/// a character that does not fit in 8 bits.
FileText loadLogText(const std::string& path);

} // namespace tarnwick
