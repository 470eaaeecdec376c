/*
 * Converts between a Raster and PNG bytes through libpng's simplified interface, at 3 bytes a
 * pixel with no row padding. Each direction zeroes a png_image, sets its version and hands it to a
 * guard, so a later throw still frees what libpng holds. Decoding checks the signature, the end
 * marker and the size, in that order, before the Raster is allocated.
 */
#include "platform/Png.h"

#include <png.h>

#include <cstring>

namespace platform {
namespace {

// The simplified interface keeps libpng's longjmp error handling inside libpng: every failure
// comes back as a zero return with the reason in image.message.
struct ImageGuard {
    // Not owned: the png_image must outlive the guard, so it is declared first.
    png_image* image;
    ~ImageGuard() { png_image_free(image); }
};

std::string reason(const png_image& image) {
    return image.message[0] ? std::string(image.message) : std::string("unknown libpng failure");
}

}  // namespace

std::string encodePng(const Raster& picture) {
    if (picture.empty())
        throw PngError("cannot encode an empty picture (" + std::to_string(picture.width()) + "x" +
                       std::to_string(picture.height()) + ")");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width());
    image.height = static_cast<png_uint_32>(picture.height());
    image.format = PNG_FORMAT_RGB;
    ImageGuard guard{&image};

    const png_int_32 stride = picture.width() * 3;
    png_alloc_size_t size = 0;
    // Encoding runs twice: with a null buffer libpng only reports in size how many bytes are
    // needed, and the second call fills a buffer of that length.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.bytes().data(), stride, nullptr))
        throw PngError("PNG encoding failed: " + reason(image));
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.bytes().data(), stride, nullptr))
        throw PngError("PNG encoding failed: " + reason(image));
    out.resize(size);
    return out;
}

Raster decodePng(std::string_view bytes) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        throw PngError("not a PNG file (" + std::to_string(bytes.size()) + " bytes without the PNG signature)");

    // libpng stops after the image data; a file cut after it (a write that died) is still refused.
    static constexpr std::string_view kEnd("\0\0\0\0IEND", 8);
    // The marker is a zero chunk length followed by the chunk name; bytes after it are allowed.
    if (bytes.rfind(kEnd) == std::string_view::npos)
        throw PngError("PNG file without its end (" + std::to_string(bytes.size()) + " bytes): cut short?");

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard{&image};
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw PngError("unreadable PNG: " + reason(image));
    // Only the header has been read so far. The product is taken in long long because in 32 bits
    // 65536 x 65536 would come out as 0.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(Raster::kMaxSide) ||
        image.height > static_cast<png_uint_32>(Raster::kMaxSide) ||
        static_cast<long long>(image.width) * image.height > Raster::kMaxPixels)
        throw PngError("PNG too large to read: " + std::to_string(image.width) + "x" +
                       std::to_string(image.height));

    // Set after the header is read, because begin_read fills in the file's own format.
    image.format = PNG_FORMAT_RGB;
    Raster out(static_cast<int>(image.width), static_cast<int>(image.height));
    const png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, out.bytes().data(), static_cast<png_int_32>(image.width * 3),
                               nullptr))
        throw PngError("unreadable PNG: " + reason(image));
    return out;
}

}  // namespace platform
