#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A 24-bit RGB picture, rows from the top, three bytes a pixel.
class Raster {
public:
    // Larger pictures are refused: a garbled size must not ask for gigabytes.
    static constexpr int kMaxSide = 16384;
    static constexpr long long kMaxPixels = 1LL << 24;

    Raster() = default;
    // Throws std::invalid_argument for a negative side or a size over the limits above.
    Raster(int width, int height, Rgb fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Rgb at(int x, int y) const;  // throws std::out_of_range outside the picture
    void set(int x, int y, Rgb c);  // nothing outside the picture
    // Lays c over the pixel with opacity alpha (0..1); nothing outside the picture.
    void blend(int x, int y, Rgb c, float alpha);
    // Pixels x0 <= x < x1, y0 <= y < y1, cut to the picture.
    void fill(int x0, int y0, int x1, int y1, Rgb c, float alpha = 1);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& bytes() { return bytes_; }

    bool operator==(const Raster&) const = default;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> bytes_;
};

// Bilinear scaling with pixel centres aligned; throws std::invalid_argument for an empty source
// or a target side below 1.
Raster resizeBilinear(const Raster& src, int width, int height);

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

// A picture as the game holds it for drawing.
struct Texture {
    std::string name;
    Raster pixels;
    FilterMode filter = FilterMode::Point;
    WrapMode wrap = WrapMode::Repeat;

    int width() const { return pixels.width(); }
    int height() const { return pixels.height(); }
};

}  // namespace platform
