#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwick {

/// A picture as rows of 8-bit red, green and blue samples, top row first.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; ///< width * height * 3 bytes

    Bitmap() = default;
    /// Every pixel white, as a fresh snapshot starts.
    Bitmap(int w, int h)
        : width(w)
        , height(h)
        , rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0xFF)
    {
    }
    /// Bytes in one row.
    std::size_t rowSize() const { return static_cast<std::size_t>(width) * 3; }
    /// Whether neither size is negative and `rgb` holds exactly their pixels.
    bool wellFormed() const
    {
        return width >= 0 && height >= 0 && rgb.size() == rowSize() * static_cast<std::size_t>(height);
    }
    const std::uint8_t* row(int y) const { return rgb.data() + static_cast<std::size_t>(y) * rowSize(); }
    std::uint8_t* row(int y) { return rgb.data() + static_cast<std::size_t>(y) * rowSize(); }
};

} // namespace tarnwick
