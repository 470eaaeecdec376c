/*
 * Holds pictures as one packed byte array, three bytes a pixel, row after row, and draws into and
 * scales them. The constructor fixes the size and the array length together, and the pixel methods
 * turn x and y into a byte index only after a bounds check. Rectangles go through the same
 * per-pixel blending as single pixels, while scaling reads and writes the bytes directly.
 */
#include "platform/Raster.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

Raster::Raster(int width, int height, Rgb fill) {
    // The product is taken in long long and tested before anything is allocated. 16384x1024 is
    // exactly kMaxPixels and passes, 16384x1025 throws; a zero side passes and gives an empty
    // picture.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<long long>(width) * height > kMaxPixels)
        throw std::invalid_argument("picture size out of range: " + std::to_string(width) + "x" +
                                    std::to_string(height));
    width_ = width;
    height_ = height;
    bytes_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < bytes_.size(); i += 3) {
        bytes_[i] = fill.r;
        bytes_[i + 1] = fill.g;
        bytes_[i + 2] = fill.b;
    }
}

Rgb Raster::at(int x, int y) const {
    if (!contains(x, y))
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside a " +
                                std::to_string(width_) + "x" + std::to_string(height_) + " picture");
    // Widening y first keeps the arithmetic in size_t. In a picture 10 wide, pixel (2, 1) starts
    // at byte (1 * 10 + 2) * 3 = 36.
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
    return {bytes_[i], bytes_[i + 1], bytes_[i + 2]};
}

void Raster::set(int x, int y, Rgb c) {
    if (!contains(x, y)) return;
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
    bytes_[i] = c.r;
    bytes_[i + 1] = c.g;
    bytes_[i + 2] = c.b;
}

namespace {
uint8_t mix(uint8_t under, uint8_t over, float a) {
    // The difference is an int, so it may be negative: 200 under 100 at 0.25 gives 175.
    return static_cast<uint8_t>(std::lround(under + (over - under) * a));
}
}  // namespace

void Raster::blend(int x, int y, Rgb c, float alpha) {
    if (!contains(x, y)) return;
    if (!(alpha > 0)) return;  // NaN too
    const float a = std::min(alpha, 1.0f);
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
    bytes_[i] = mix(bytes_[i], c.r, a);
    bytes_[i + 1] = mix(bytes_[i + 1], c.g, a);
    bytes_[i + 2] = mix(bytes_[i + 2], c.b, a);
}

void Raster::fill(int x0, int y0, int x1, int y1, Rgb c, float alpha) {
    // Cutting the rectangle first bounds the loops by the picture, however large the request. A
    // reversed rectangle, or one wholly outside, leaves the loops nothing to do.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) blend(x, y, c, alpha);
}

Raster resizeBilinear(const Raster& src, int width, int height) {
    // Without this check the clamps below would get an upper bound of -1, under their lower bound
    // of 0.
    if (src.empty()) throw std::invalid_argument("cannot scale an empty picture");
    if (width < 1 || height < 1)
        throw std::invalid_argument("cannot scale a picture to " + std::to_string(width) + "x" +
                                    std::to_string(height));
    Raster out(width, height);
    const double sx = static_cast<double>(src.width()) / width;
    const double sy = static_cast<double>(src.height()) / height;
    const auto& in = src.bytes();
    auto& dst = out.bytes();
    const size_t stride = static_cast<size_t>(src.width()) * 3;
    for (int y = 0; y < height; ++y) {
        // Maps the centre of a target row to a source row. From 2 rows to 4, sy is 0.5: row 1
        // gives 0.25, while rows 0 and 3 give -0.25 and 1.25, clamped to 0 and 1.
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, src.height() - 1.0);
        const int y0 = static_cast<int>(fy);
        // On the last source row both neighbours are the same row, so nothing is read past the
        // end.
        const int y1 = std::min(y0 + 1, src.height() - 1);
        const double ty = fy - y0;
        for (int x = 0; x < width; ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, src.width() - 1.0);
            const int x0 = static_cast<int>(fx);
            const int x1 = std::min(x0 + 1, src.width() - 1);
            const double tx = fx - x0;
            for (int ch = 0; ch < 3; ++ch) {
                const double a = in[y0 * stride + x0 * 3 + ch], b = in[y0 * stride + x1 * 3 + ch];
                const double c = in[y1 * stride + x0 * 3 + ch], d = in[y1 * stride + x1 * 3 + ch];
                // Mixes along x in both rows, then along y. The weights lie in 0..1, so the result
                // stays within 0..255 and the cast cannot wrap.
                const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
                dst[(static_cast<size_t>(y) * width + x) * 3 + ch] =
                    static_cast<uint8_t>(std::lround(top + (bottom - top) * ty));
            }
        }
    }
    return out;
}

}  // namespace platform
