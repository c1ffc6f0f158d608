#include "snapshot/SaveChartImage.h"

#include "base/AsciiCase.h"
#include "base/Error.h"
#include "base/FileIo.h"
#include "snapshot/JpegWriter.h"
#include "snapshot/PngWriter.h"

namespace tarnwick {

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
    // Only A-Z fold; every other byte must match exactly.
    const bool jpeg = equalIgnoringAsciiCase(extension, ".jpg") || equalIgnoringAsciiCase(extension, ".jpeg");
    if (!jpeg && !equalIgnoringAsciiCase(extension, ".png"))
        throw Error(
            "Cannot save picture \"" + path + "\". A picture is saved as JPEG (.jpg, .jpeg) or PNG (.png)");
    const Bitmap bitmap = browser.drawDocument();
    try {
        if (jpeg)
            writeJpeg(bitmap, path);
        else
            writePng(bitmap, path);
    } catch (const WriteError& error) {
        throwCannotWrite(path, error.errnum());
    }
}

} // namespace tarnwick
