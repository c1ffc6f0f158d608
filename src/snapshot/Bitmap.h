#pragma once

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
    const std::uint8_t* row(int y) const { return rgb.data() + static_cast<std::size_t>(y) * width * 3; }
    std::uint8_t* row(int y) { return rgb.data() + static_cast<std::size_t>(y) * width * 3; }
};

} // namespace tarnwick
