#pragma once

#include "snapshot/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace tarnwick::test {

/// A picture like a drawn chart page: white, a grid, axis labels, an anti-aliased blue
/// voltage line, a navigator strip with a scrollbar. Same picture for the same size.
inline Bitmap chartPicture(int width, int height)
{
    Bitmap bitmap(width, height);
    auto blend = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, double alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0)
            return;
        alpha = std::min(alpha, 1.0);
        std::uint8_t* p = bitmap.row(y) + static_cast<std::size_t>(x) * 3;
        const std::uint8_t colour[3] = { r, g, b };
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(std::lround(p[c] * (1 - alpha) + colour[c] * alpha));
    };
    auto fill = [&](int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                blend(x, y, r, g, b, 1);
    };
    std::mt19937 random(2013);

    // Text: rows of small glyphs with soft edges, as a browser draws them.
    auto text = [&](int x, int y, int letters) {
        for (int i = 0; i < letters; ++i) {
            const unsigned shape = random();
            for (int gy = 0; gy < 9; ++gy)
                for (int gx = 0; gx < 5; ++gx) {
                    if ((shape >> ((gy * 5 + gx) % 31)) & 1)
                        blend(x + i * 7 + gx, y + gy, 0x4D, 0x4D, 0x4D, (gx == 0 || gy == 8) ? 0.45 : 0.9);
                }
        }
    };

    const int left = 60, right = width - 20, top = 50, bottom = height - 110;
    text(width / 2 - 120, 14, 34); // title
    for (int y = top; y <= bottom; y += 40) {
        fill(left, y, right, y + 1, 0xC0, 0xC0, 0xC0);
        text(left - 40, y - 5, 5);
    }
    for (int x = left; x <= right; x += 100) {
        fill(x, bottom, x + 1, bottom + 6, 0xC0, 0xD0, 0xE0);
        text(x - 25, bottom + 10, 8);
    }
    fill(left, bottom, right, bottom + 1, 0xC0, 0xD0, 0xE0);

    // The series: a slow discharge with ripple, drawn two pixels wide with coverage shading.
    auto volts = [&](double t, double spread) {
        return 0.3 + 0.5 * t + 0.08 * std::sin(t * 37) + spread * std::sin(t * 911) * std::sin(t * 53);
    };
    auto line = [&](int x0, int x1, int y0, int y1, double spread, double widthPx) {
        double previous = y1 - (y1 - y0) * volts(0, spread);
        for (int x = x0; x < x1; ++x) {
            const double t = double(x - x0) / (x1 - x0);
            const double current = y1 - (y1 - y0) * volts(t, spread);
            const double lo = std::min(previous, current) - widthPx / 2;
            const double hi = std::max(previous, current) + widthPx / 2;
            for (int y = int(std::floor(lo)) - 1; y <= int(std::ceil(hi)) + 1; ++y) {
                const double coverage = std::min(y + 1.0, hi) - std::max(double(y), lo);
                blend(x, y, 0x45, 0x72, 0xA7, coverage);
            }
            previous = current;
        }
    };
    line(left, right, top, bottom, 0.02, 2);

    // Navigator: outlined strip, shaded window, miniature series, scrollbar.
    const int navTop = height - 70, navBottom = height - 30;
    fill(left, navTop, right, navTop + 1, 0xB2, 0xB1, 0xB6);
    fill(left, navBottom, right, navBottom + 1, 0xB2, 0xB1, 0xB6);
    fill(left + 200, navTop + 1, left + 420, navBottom, 0xE8, 0xEE, 0xF7);
    line(left, right, navTop + 4, navBottom - 2, 0.0, 1);
    fill(left, height - 24, right, height - 10, 0xEE, 0xEE, 0xEE);
    fill(left + 200, height - 23, left + 420, height - 11, 0xBF, 0xC8, 0xD1);
    return bitmap;
}

/// Every sample random: the worst case for deflate.
inline Bitmap noisePicture(int width, int height, unsigned seed = 7)
{
    Bitmap bitmap(width, height);
    std::mt19937 random(seed);
    for (auto& sample : bitmap.rgb)
        sample = static_cast<std::uint8_t>(random());
    return bitmap;
}

} // namespace tarnwick::test
