#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Element.h"
#include "stages/template/StageScript.h"

namespace stagekit {

// One room of the game. Its scene is listed under this name in the build list, and the scene file
// names its script by the same name (<e name="st0" c="st0"/>).
struct RoomEntry {
    std::string scene;
    std::function<StageScript&(platform::Element&)> attach;  // the room's script on that element
    std::function<std::vector<std::string>()> story;          // its story order, read without a scene
    // A key as the room saves it (RoomInfo::sharedKeys), read without a scene.
    std::function<std::string(const std::string&)> savedKey = {};
    std::function<std::vector<std::vector<std::string>>()> alternatives = {};  // StageScript::storyAlternatives
};

template <class Room>
RoomEntry roomEntry(std::string scene) {
    return {std::move(scene), [](platform::Element& e) -> StageScript& { return e.getOrAddComponent<Room>(); },
            [] { return Room().storyOrder(); }, [](const std::string& key) { return Room().savedKey(key); },
            [] { return Room().storyAlternatives(); }};
}

// Every room, in stage order; the skeleton, which no stage select reaches, last.
const std::vector<RoomEntry>& rooms();
// Null for a name that is no room.
const RoomEntry* findRoom(const std::string& scene);
// A room or a quiz stage (a quiz has no story: only its start); null for any other name.
const RoomEntry* findStage(const std::string& scene);

// The story flags set before a step of the room's story: step is empty (the start), a number from
// 0 to the story's length (that many steps), or a flag of the story (the steps before it). Of a
// group of alternatives only the first flag met is taken, so the flags are a state play reaches.
// Nullopt and the reason in `error` for any other step.
std::optional<std::vector<std::string>> flagsBefore(const RoomEntry& room, const std::string& step, std::string& error);

}  // namespace stagekit
