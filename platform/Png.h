#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Raster.h"

namespace platform {

// A picture that could not be encoded or bytes that are not a readable PNG; the text says why.
class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// PNG bytes of an RGB picture (8 bits a channel). Throws PngError for an empty picture.
std::string encodePng(const Raster& picture);

// The picture in PNG bytes, whatever its colour type, flattened to RGB (transparency laid over
// black). Throws PngError for anything that is not a whole, valid PNG, or one larger than the
// Raster limits.
Raster decodePng(std::string_view bytes);

}  // namespace platform
