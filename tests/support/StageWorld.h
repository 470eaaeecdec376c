#pragma once
// A room under test over the shipped environment, front layer, item box and shell buttons: the
// data folder, the settings, the shared scenes and the environment, set up and torn down once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Handle.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "shell/stage/gamebase.h"
#include "tests/support/RandomPair.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

class StageWorld : public ::testing::Test {
protected:
    using SceneObject = com::zelkora::adv::SceneObject;

    // The data folder, the picture catalogue's folder and the settings of a room under test.
    // Nobody listens at the server: downloads and reports fail at once.
    void openWorld(const std::filesystem::path& assetsFolder) {
        platform::Paths::setDataFolder(data.path());
        platform::Prefs::open(data.path());
        platform::Paths::setAssetsFolder(assetsFolder);
        platform::Resources::reload();
        platform::Settings::set("cipher_key", randomCipherText());
        platform::Settings::set("cipher_iv", randomCipherText());
        platform::Settings::set("server", "http://127.0.0.1:1/");
    }

    // The shared scenes, and the test's rooms by name: each a scene file of the test fixtures, or
    // built by the test's own builder when one is given.
    void shareScenes(const std::vector<std::string>& rooms,
                     std::function<bool(platform::Scene&, const platform::SceneEntry&)> own = {}) {
        std::vector<platform::SceneEntry> list{{"gameenv", "MyGameAsset/Scene/gameenv", -1}};
        for (const std::string& r : rooms) list.push_back({r, r, -1});
        for (const char* shared : {"gamefront", "commonitems", "ui"})
            list.push_back({shared, std::string("MyGameAsset/Scene/") + shared, -1});
        engine.setBuildList(list);
        engine.setSceneBuilder([rooms, own](platform::Scene& s, const platform::SceneEntry& e) {
            if (own && own(s, e)) return true;
            namespace fs = std::filesystem;
            const bool room = std::find(rooms.begin(), rooms.end(), e.name) != rooms.end();
            platform::SceneFile::buildFile(s, room ? fs::path(RUMOWANA_TEST_ASSETS) / "scenes" / (e.name + ".xml")
                                                   : fs::path(RUMOWANA_ASSETS_DIR) / "scenes" / (e.path + ".xml"));
            return true;
        });
    }

    // The shipped assets with their build list, missing names recorded, and the environment
    // entered: the rooms as the player gets them.
    void openShippedWorld() {
        openWorld(RUMOWANA_ASSETS_DIR);
        engine.setBuildList(platform::SceneFile::readBuildList(platform::SceneFile::fileOf("build")));
        SceneObject::見つからない名前を記録(true);
        enterEnvironment("MyGameAsset/Scene/gameenv");
    }

    // The box's items, first cell first.
    static std::vector<std::string> boxItems(const gamebase& base) {
        std::vector<std::string> out;
        for (auto& c : base.itembox->boxCells)
            if (c && !c->空()) out.push_back(c->アイテム名);
        return out;
    }
    // The sounds played (not the music) since the last clearSounds().
    static std::vector<std::string> playedSounds() {
        std::vector<std::string> out;
        if (auto* p = platform::Audio::player())
            for (auto& c : p->calls())
                if (c.kind == platform::AudioCall::Play) out.push_back(c.name);
        return out;
    }
    // The lines logged at error level (the item box's complaints among them), oldest first.
    static std::vector<std::string> loggedErrors() {
        std::vector<std::string> out;
        for (auto& r : platform::Log::records())
            if (r.level == platform::LogLevel::Error) out.push_back(r.text);
        return out;
    }
    static std::string missedNames() {
        std::string s;
        for (const std::string& n : SceneObject::見つからない名前()) s += " " + n;
        return s;
    }

    // The environment scene, as the start-up leaves it.
    void enterEnvironment(const std::string& scene = "gameenv") {
        engine.loadScene(scene);
        engine.step();
        ASSERT_NE(com::zelkora::GameEnv::instance, nullptr);
        com::zelkora::GameEnv::設定完了しているか = true;
    }

    void TearDown() override {
        SceneObject::見つからない名前を記録(false);
        gamebase::現在のフッター = "normal";
        platform::Settings::clearOverrides();
    }
    ~StageWorld() override {
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
        platform::Prefs::close();
        platform::Paths::setAssetsFolder({});
        platform::Paths::setDataFolder({});
        platform::Resources::reload();
    }

    // The room script of a loaded scene (its element carries the scene's name), or null.
    template <class Room>
    Room* roomIn(const std::string& scene) const {
        platform::Element* e = engine.findActive(scene, [](platform::Element& x) { return x.getComponent<Room>() != nullptr; });
        return e ? e->getComponent<Room>() : nullptr;
    }
    // The room's scene entered afresh with exactly these saved flags, run until its script has set
    // up; the sounds so far cleared.
    template <class Room>
    void enterRoom(const std::string& scene, const std::vector<std::string>& flags) {
        com::zelkora::adv::GameStat::allclear();
        for (const std::string& f : flags) com::zelkora::adv::GameStat::set状態(f, true);
        clearSounds();
        // The earlier room, if any, must be gone: a scene move happens at the frame's end.
        Room* earlier = roomIn<Room>(scene);
        platform::Handle<Room> before = earlier ? platform::handleOf(earlier) : platform::Handle<Room>{};
        com::zelkora::GameEnv::シーン移動(scene);
        for (int i = 0; i < 20 && (before.get() || !(roomIn<Room>(scene) && roomIn<Room>(scene)->isSetUp())); ++i)
            engine.step();
        ASSERT_EQ(before.get(), nullptr);
        ASSERT_NE(roomIn<Room>(scene), nullptr);
        ASSERT_TRUE(roomIn<Room>(scene)->isSetUp());
    }

    bool active(const std::string& name) const {
        auto* so = SceneObject::Find(name);
        return so && so->getアクティブ();
    }
    bool shown(const std::string& name) const {
        auto* so = SceneObject::Find(name);
        return so && so->get表示可();
    }
    void tap(const std::string& name) {
        const platform::TapResult r = engine.tap(name);
        EXPECT_TRUE(r) << name << ": " << r.reason;
    }

    // The sounds played since the last clearSounds(), by name.
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        if (auto* p = platform::Audio::player())
            for (auto& c : p->calls()) out.push_back(c.name);
        return out;
    }
    size_t soundCount(const std::string& name) const {
        const auto s = sounds();
        return static_cast<size_t>(std::count(s.begin(), s.end(), name));
    }
    void clearSounds() {
        if (auto* p = platform::Audio::player()) p->clearCalls();
    }

    // Frames until the condition holds (at most 20 s), the invariant checked on every frame before;
    // the seconds since mark().
    void mark() { t0 = engine.time(); }
    double until(const std::function<bool()>& cond, const std::function<void()>& invariant = {}) {
        for (int i = 0; i < 60 * 20 && !cond(); ++i) {
            if (invariant) invariant();
            engine.step();
        }
        EXPECT_TRUE(cond()) << "never happened";
        return engine.time() - t0;
    }
    // Not before the time, and within one frame after it.
    void expectAt(double t, double expected, const char* what) {
        EXPECT_GE(t, expected - 1e-6) << what;
        EXPECT_LT(t, expected + engine.deltaTime() - 1e-6) << what;
    }
    double t0 = 0;

    TempFolder data;
    platform::Engine engine;
};

}  // namespace testsupport
