/*
 * Holds the table of rooms and answers questions about it: which entry a scene name belongs to,
 * and which story flags are set before a given step. Lookups return pointers into lists built once
 * on first use, so callers can keep them. The story and its alternatives come from the entry's
 * functions, so no scene has to be loaded.
 */
#include "stages/Rooms.h"

#include <algorithm>
#include <charconv>

#include "stages/quiz/quiz.h"
#include "stages/skeleton/skeleton.h"
#include "stages/st0/st0.h"
#include "stages/st1/st1.h"
#include "stages/st2/st2.h"
#include "stages/st3/st3.h"
#include "stages/st4/st4.h"
#include "stages/st5/st5.h"

namespace stagekit {

const std::vector<RoomEntry>& rooms() {
    static const std::vector<RoomEntry> all{
        roomEntry<st0>("st0"),
        roomEntry<st1>("st1"),
        roomEntry<st2>("st2"),
        roomEntry<st3>("st3"),
        roomEntry<st4>("st4"),
        roomEntry<st5>("st5"),
        roomEntry<skeleton>("skeleton"),
    };
    return all;
}

const RoomEntry* findRoom(const std::string& scene) {
    for (const RoomEntry& r : rooms())
        if (r.scene == scene) return &r;
    return nullptr;
}

const RoomEntry* findStage(const std::string& scene) {
    // Rooms are searched first, so a room would win over a quiz stage of the same name.
    if (const RoomEntry* room = findRoom(scene)) return room;
    for (const RoomEntry& q : quiz::quizStages())
        if (q.scene == scene) return &q;
    return nullptr;
}

std::optional<std::vector<std::string>> flagsBefore(const RoomEntry& room, const std::string& step, std::string& error) {
    const std::vector<std::string> story = room.story();
    size_t count = 0;
    if (!step.empty()) {
        const auto named = std::find(story.begin(), story.end(), step);
        size_t n = 0;
        const auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), n);
        // A flag name wins over a number. In a story a, b, c, step "b" counts 1 and step "3"
        // counts all three; "3x", "-1" and "4" end in the error.
        if (named != story.end()) {
            count = static_cast<size_t>(named - story.begin());
        } else if (ec == std::errc() && end == step.data() + step.size() && n <= story.size()) {
            count = n;
        } else {
            error = "no step " + step + " in the story of " + room.scene + " (0 to " + std::to_string(story.size()) +
                    ", or one of its flags)";
            return std::nullopt;
        }
    }
    // Entries may leave alternatives unset, and calling an empty std::function would throw.
    const std::vector<std::vector<std::string>> groups = room.alternatives ? room.alternatives() : std::vector<std::vector<std::string>>{};
    std::vector<std::string> flags;
    auto excluded = [&](const std::string& flag) {
        for (const auto& g : groups)
            if (std::find(g.begin(), g.end(), flag) != g.end())
                for (const std::string& taken : flags)
                    if (taken != flag && std::find(g.begin(), g.end(), taken) != g.end()) return true;
        return false;
    };
    // If b and c are alternatives, three steps of a, b, c give a and b: c is dropped because b was
    // taken first. The count covers story steps, so the result can be shorter than it.
    for (size_t i = 0; i < count; ++i)
        if (!excluded(story[i])) flags.push_back(story[i]);
    return flags;
}

}  // namespace stagekit
