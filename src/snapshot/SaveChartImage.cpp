#include "snapshot/SaveChartImage.h"

#include "base/Error.h"
#include "snapshot/JpegWriter.h"
#include "snapshot/PngWriter.h"

#include <string_view>

namespace tarnwick {

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only A-Z fold; every other byte must match exactly.
bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::string pictureExtension(const std::string& path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return {};
    return path.substr(dot);
}

void SaveChartImage(ChartView& browser, const std::string& path)
{
    const std::string extension = pictureExtension(path);
    if (!browser.hasDocument())
        return;
    const bool jpeg = sameText(extension, ".jpg") || sameText(extension, ".jpeg");
    if (!jpeg && !sameText(extension, ".png"))
        throw Error(
            "Cannot save picture \"" + path + "\". A picture is saved as JPEG (.jpg, .jpeg) or PNG (.png)");
    const Bitmap bitmap = browser.drawDocument();
    if (jpeg)
        writeJpeg(bitmap, path);
    else
        writePng(bitmap, path);
}

} // namespace tarnwick
