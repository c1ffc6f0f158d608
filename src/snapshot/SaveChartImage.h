#pragma once

#include "snapshot/ChartView.h"

#include <string>

namespace tarnwick {

/// The text from the last "." to the end, unless a "/" follows that "."; else empty.
std::string pictureExtension(const std::string& path);

/// Draws the view's document and writes it as JPEG (".jpg", ".jpeg") or PNG (".png"), the
/// extension compared without regard to case, in place of any picture of that name once
/// it is whole. Without a document it does nothing. Throws Error for any other extension
/// (nothing drawn or written) and on a file or encoder failure.
void SaveChartImage(ChartView& browser, const std::string& path);

} // namespace tarnwick
