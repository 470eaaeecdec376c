#pragma once
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

struct PictureInfo {
    std::string path;  // as the game names it: no file extension
    int width;
    int height;
};

class ResourceError : public std::runtime_error {
    using runtime_error::runtime_error;
};

// Game data under Paths::assetsFolder().
class Resources {
public:
    // "Xml/advdata" -> Xml/advdata.xml, else .txt, else the exact name, else that stem with any
    // other extension. A leading UTF-8 byte order mark is dropped. Absolute paths and ".."
    // components are refused with a warning. nullopt when nothing is found.
    static std::optional<std::string> loadText(const std::string& path);

    // From the catalogue pictures.xml. Throws ResourceError("no picture: <path>") when absent,
    // and a ResourceError naming the file and line when the catalogue is malformed.
    // The reference stays valid until reload().
    static const PictureInfo& picture(const std::string& path);
    static bool hasPicture(const std::string& path);

    // Forgets every catalogue read so far.
    static void reload();
};

}  // namespace platform
