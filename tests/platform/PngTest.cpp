/*
 * Checks PNG encoding and decoding in memory. Generated pictures go through the encoder and back
 * and must come out equal, and a file written directly with libpng shows how transparency is
 * flattened. Damaged, shortened or mislabelled copies of a good file must end in a PngError with a
 * readable message. The helpers build the test picture and patch header fields.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Png.h"
#include "platform/Raster.h"

using namespace platform;

namespace {

// Every pixel different, so a swapped channel, row or stride shows.
Raster pattern(int w, int h) {
    // The casts keep the low eight bits, so values wrap: at x = 40, y = 0 the first channel is 280
    // - 256 = 24.
    Raster r(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            r.set(x, y, {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 13 + 5), static_cast<uint8_t>(x ^ y)});
    return r;
}

// PNG stores integers with the most significant byte first: 3000 is written as 00 00 0B B8.
void putBe32(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v >> 24);
    s[at + 1] = static_cast<char>(v >> 16);
    s[at + 2] = static_cast<char>(v >> 8);
    s[at + 3] = static_cast<char>(v);
}

// A valid file whose header claims another size, with the header's checksum made right again.
std::string withClaimedSize(std::string png, uint32_t w, uint32_t h) {
    // The signature takes 8 bytes and the chunk's length and type 4 each, which puts the width at
    // 16 and the height at 20.
    putBe32(png, 16, w);
    putBe32(png, 20, h);
    const auto* chunk = reinterpret_cast<const Bytef*>(png.data() + 12);  // type and data of IHDR
    // The checksum covers the 4 type bytes and 13 data bytes, offsets 12 to 28, and is stored
    // right after them at 29. With a stale checksum the file could be refused for that instead of
    // for its size.
    putBe32(png, 29, static_cast<uint32_t>(crc32(0, chunk, 17)));
    return png;
}

TEST(Png, RoundTripKeepsEveryPixel) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {281, 500}, {640, 7}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Raster original = pattern(w, h);
        const std::string bytes = encodePng(original);
        ASSERT_EQ(bytes.substr(1, 3), "PNG");
        EXPECT_EQ(decodePng(bytes), original);
    }
}

TEST(Png, ReadsOtherColourTypesAsRgbOverBlack) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 0};  // opaque red, transparent blue
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed. The second call writes the data and
    // sets the size actually used, hence the resize.
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr));
    std::string bytes(size, '\0');
    ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba, 0, nullptr));
    bytes.resize(size);

    const Raster r = decodePng(bytes);
    ASSERT_EQ(r.width(), 2);
    EXPECT_EQ(r.at(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(r.at(1, 0), (Rgb{0, 0, 0}));
}

TEST(Png, AnythingButAWholeValidPngIsRefusedWithAReason) {
    const std::string good = encodePng(pattern(40, 30));
    std::string flipped = good;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5a);  // inside the image data
    std::string badHeaderSum = good;
    // Byte 18 belongs to the width. The stored checksum is left as it was, so the two no longer
    // agree.
    badHeaderSum[18] = static_cast<char>(badHeaderSum[18] ^ 1);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Cutting 12 bytes removes exactly the closing IEND chunk, which has a length, a type and a
    // checksum but no data.
    const std::vector<Case> cases{
        {"empty", ""},
        {"text", "this is not a picture at all"},
        {"signature only", good.substr(0, 8)},
        {"cut in the header", good.substr(0, 20)},
        {"cut in the image data", good.substr(0, good.size() / 2)},
        {"no end", good.substr(0, good.size() - 12)},
        {"damaged image data", flipped},
        {"damaged header checksum", badHeaderSum},
        {"header claiming a huge picture", withClaimedSize(good, 100000, 100000)},
        {"header claiming more rows than there are", withClaimedSize(good, 40, 3000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The exception is caught by hand so that its message can be checked too.
        try {
            decodePng(c.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const PngError& e) {
            EXPECT_GT(std::strlen(e.what()), 10u);
        }
    }
}

TEST(Png, EmptyPictureIsNotEncoded) {
    EXPECT_THROW(encodePng(Raster()), PngError);
    EXPECT_THROW(encodePng(Raster(0, 5)), PngError);
}

}  // namespace
