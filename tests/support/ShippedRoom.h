#pragma once
// A registered room under test over the shipped scenes, environment and shell, as the player gets it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/state/GameStat.h"
#include "platform/Audio.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "shell/stage/gamebase.h"
#include "stages/StageTypes.h"
#include "stages/template/StageScript.h"
#include "tests/support/StageWorld.h"

namespace testsupport {

class ShippedRoomTest : public StageWorld {
protected:
    void SetUp() override {
        registerStageTypes();
        platform::Log::clear();
        platform::HttpRequest::clearIssued();
        gamebase::現在のフッター = "normal";
        openShippedWorld();
    }
};

// A test of one shipped room: its scene entered with exactly some saved flags, its script and base,
// the wall and close-up shown, the box, the sounds and music ("stop " before a stopped one), and an
// item put in the box and selected.
template <class Room>
class ShippedRoomOf : public ShippedRoomTest {
protected:
    explicit ShippedRoomOf(std::string scene) : scene_(std::move(scene)) {}

    void enter(const std::vector<std::string>& flags) { enterRoom<Room>(scene_, flags); }
    // Flags by the names a room's tables give them, as that room saves them (its shared keys under its own name).
    static std::vector<std::string> savedAs(const stagekit::StageScript& room, const std::vector<std::string>& flags) {
        std::vector<std::string> out;
        for (const std::string& f : flags) out.push_back(room.savedKey(f));
        return out;
    }
    Room& room() const { return *roomIn<Room>(scene_); }
    gamebase& base() const { return *room().基礎; }
    bool on(const std::string& n) const { return active(n); }
    std::string wall() const { return base().Views->現在のview名; }
    std::string up() const { return base().UpViews->現在のview名; }
    std::vector<std::string> box() const { return boxItems(base()); }
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        if (auto* p = platform::Audio::player())
            for (auto& c : p->calls()) out.push_back((c.kind == platform::AudioCall::Stop ? "stop " : "") + c.name);
        return out;
    }
    void hold(const std::string& x) {
        room().putItem(x);
        base().itembox->選択中アイテム名 = "z_itm_" + x;
    }

private:
    std::string scene_;
};

}  // namespace testsupport
