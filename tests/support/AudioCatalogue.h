#pragma once
// The audio catalogue of the shipped environment scene: every sound and music the game can play.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/Audio.h"

namespace testsupport {

inline std::vector<std::string> shippedAudioCatalogue() {
    const std::filesystem::path file =
        std::filesystem::path(RUMOWANA_ASSETS_DIR) / "scenes" / "MyGameAsset" / "Scene" / "gameenv.xml";
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) throw std::runtime_error("cannot read " + file.string());
    for (const pugi::xpath_node& found : doc.select_nodes("//*[@items]")) {
        const std::string types = found.node().attribute("c").value();
        if (types.find("AudioPlayer") != std::string::npos)
            return platform::AudioPlayer::parseItems(found.node().attribute("items").value());
    }
    throw std::runtime_error(file.string() + " has no audio player");
}

}  // namespace testsupport
