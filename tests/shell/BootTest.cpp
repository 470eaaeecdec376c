#include <gtest/gtest.h>

#include "tests/support/RandomPair.h"
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ads/Ad.h"
#include "ads/Attach.h"
#include "framework/SceneTypes.h"
#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "shell/boot/boot.h"
#include "shell/stage/StageTypes.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::GameEnv;
using com::zelkora::ad::Ad;
using com::zelkora::adv::SceneObject;

namespace {

class FakeInterstitial : public com::zelkora::ad::IInterstitialAttach {
public:
    int shows = 0;
    void setparam(const std::string&, const std::string&) override {}
    void build() override {}
    void show() override { ++shows; }
};

// The shipped start scene and environment; the title is a stand-in, and no house server answers.
class BootTest : public ::testing::Test {
protected:
    void SetUp() override {
        com::zelkora::adv::registerSceneTypes();
        com::zelkora::ad::install();
        registerStageShellTypes();
        Log::clear();
        HttpRequest::clearIssued();
        boot::confloaded = false;
        GameEnv::onアプリ再開 = {};

        std::string pattern = (fs::temp_directory_path() / "rumowana-boot-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        data = pattern;
        Paths::setDataFolder(data);
        Prefs::open(data);
        Settings::set("cipher_key", testsupport::randomCipherText());
        Settings::set("cipher_iv", testsupport::randomCipherText());
        Settings::set("server", "http://127.0.0.1:1/");

        engine.setBuildList({{"boot", "boot", 0}, {"gameenv", "MyGameAsset/Scene/gameenv", 1}, {"title", "title", 2}});
        engine.setSceneBuilder([this](Scene& s, const SceneEntry& e) {
            if (e.name == "title") {
                s.createRoot("titleの代わり");
                return true;
            }
            if (e.name == "gameenv" && !withEnvironment) return false;
            SceneFile::buildFile(s, fs::path(RUMOWANA_ASSETS_DIR) / "scenes" / (e.path + ".xml"));
            return true;
        });
    }
    void TearDown() override {
        boot::confloaded = false;
        GameEnv::onアプリ再開 = {};
        Settings::clearOverrides();
    }
    ~BootTest() override {
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
        Prefs::close();
        Paths::setDataFolder({});
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    boot* theBoot() const {
        Element* e = engine.findActive("boot");
        return e ? e->getComponent<boot>() : nullptr;
    }
    bool onTitle() const { return engine.sceneByName("title") != nullptr; }
    // Frames, with real time for the download threads, until the condition holds or 20 s pass.
    template <class F>
    void runUntil(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    fs::path data;
    bool withEnvironment = true;
    FakeInterstitial interstitial;
    Engine engine;
};

TEST_F(BootTest, WithoutTheServerTheStartSceneStaysAndTheInstallationIsReportedAnyway) {
    engine.loadScene("boot");
    runUntil([] { return Log::contains("ローディングに失敗した"); });
    for (int i = 0; i < 48; ++i) engine.step();
    EXPECT_EQ(Log::count("ローディングに失敗した。アプリを起動しません。"), 1u);
    EXPECT_TRUE(Log::has(LogLevel::Info, "ローディングに失敗した。アプリを起動しません。"));
    EXPECT_FALSE(onTitle());
    ASSERT_NE(theBoot(), nullptr);
    EXPECT_TRUE(theBoot()->アニメ再生完了);
    EXPECT_FALSE(boot::confloaded);
    EXPECT_EQ(engine.targetFrameRate(), 60);  // the frame rate is the success action's
    EXPECT_FALSE(GameEnv::onアプリ再開);
    const std::string report = "http://127.0.0.1:1/tollen/i.php?os=android&version=100&aid=10046&u=" + GameEnv::get固有ID();
    const auto issued = HttpRequest::issued();
    ASSERT_EQ(issued.size(), 2u);
    EXPECT_EQ(issued[0], "http://127.0.0.1:1/tollen/c.php?os=android&version=100&aid=10046");
    EXPECT_EQ(issued[1], report);
    // Neither the download nor the report got a reply, and each says so.
    runUntil([] { return Log::count("cannt load confstring") >= 2; });
    EXPECT_EQ(Log::count("cannt load confstring"), 2u);
}

TEST_F(BootTest, WithoutTheEnvironmentNothingIsAskedAndTheStartSceneStays) {
    withEnvironment = false;
    engine.loadScene("boot");
    engine.stepFrames(10);
    EXPECT_TRUE(Log::has(LogLevel::Error, "GameEnvがシーンに存在しない状況でセットアップが行われました"));
    EXPECT_FALSE(Log::contains("ローディングに失敗した"));
    EXPECT_FALSE(onTitle());
    ASSERT_NE(theBoot(), nullptr);
}

// A second entry in the same run downloads nothing and moves on the frame after the flag is set.
TEST_F(BootTest, EnteredAgainInTheSameRunItOnlyMovesOn) {
    boot::confloaded = true;
    engine.loadScene("boot");
    engine.step();  // built: the environment is asked for
    ASSERT_NE(theBoot(), nullptr);
    engine.step();  // first frame: the sequence waits one frame
    EXPECT_FALSE(theBoot()->アニメ再生完了);
    engine.step();  // second frame: the flag, after this frame's check
    ASSERT_NE(theBoot(), nullptr);
    EXPECT_TRUE(theBoot()->アニメ再生完了);
    EXPECT_FALSE(onTitle());
    engine.step();  // the check sees both and the move lands at the end of the frame
    EXPECT_TRUE(onTitle());
    EXPECT_EQ(theBoot(), nullptr);
    EXPECT_TRUE(HttpRequest::issued().empty());
    EXPECT_NE(GameEnv::instance, nullptr);  // the environment came along and stays
}

// The handler installed for the return to the foreground: the interstitial, unless the ads are off
// or a rewarded ad has just run.
TEST_F(BootTest, TheReturnToTheForegroundShowsTheInterstitialByTheTwoSettings) {
    engine.loadScene("gameenv");
    engine.step();
    ASSERT_NE(Ad::instance, nullptr);
    GameEnv::onアプリ再開 = boot::再開ハンドラ();
    const std::string skipped = "広告報酬発生直後は再開イベントが発生しちゃう。インターステシャルは表示しない";
    struct Case {
        const char* adenable;  // nullptr: absent
        const char* rewarded;
        bool withAttachment;
        int shows;
        const char* rewardedAfter;  // nullptr: still absent
    };
    const Case cases[] = {
        {nullptr, nullptr, true, 0, nullptr}, {"off", "no", true, 0, "no"},  {"off", "yes", true, 0, "yes"},
        {"on", nullptr, true, 1, nullptr},    {"on", "no", true, 1, "no"},   {"OFF", "No", true, 1, "No"},
        {"on", "yes", true, 0, "no"},         {"1", "yes", true, 0, "no"},   {"on", "Yes", true, 1, "Yes"},
        {"on", "no", false, 0, "no"},
    };
    bool attached = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("adenable ") + (c.adenable ? c.adenable : "absent") + ", 広告報酬発生 " +
                     (c.rewarded ? c.rewarded : "absent"));
        if (c.withAttachment && !attached) {
            Ad::instance->作成インターステシャル一覧.add("起動後インターステシャル", &interstitial);
            attached = true;
        } else if (!c.withAttachment && attached) {
            *Ad::instance->作成インターステシャル一覧.find("起動後インターステシャル") = nullptr;
            attached = false;
        }
        for (auto [key, value] : {std::pair{"adenable", c.adenable}, std::pair{"広告報酬発生", c.rewarded}}) {
            if (value) Prefs::setString(key, value);
            else Prefs::deleteKey(key);
        }
        interstitial.shows = 0;
        Log::clear();
        engine.setPaused(true);
        engine.setPaused(false);
        EXPECT_EQ(interstitial.shows, c.shows);
        EXPECT_EQ(Prefs::hasKey("広告報酬発生") ? Prefs::getString("広告報酬発生") : "<absent>",
                  c.rewardedAfter ? c.rewardedAfter : "<absent>");
        EXPECT_EQ(Log::has(LogLevel::Info, skipped), c.rewardedAfter && std::string(c.rewardedAfter) == "no" &&
                                                         c.rewarded && std::string(c.rewarded) == "yes");
    }

    // Right after a rewarded ad the first return shows nothing; the next one shows the interstitial.
    *Ad::instance->作成インターステシャル一覧.find("起動後インターステシャル") = &interstitial;
    Prefs::setString("adenable", "on");
    Prefs::setString("広告報酬発生", "yes");
    interstitial.shows = 0;
    engine.setPaused(true);
    engine.setPaused(false);
    EXPECT_EQ(interstitial.shows, 0);
    engine.setPaused(true);
    engine.setPaused(false);
    EXPECT_EQ(interstitial.shows, 1);
    // One handler for the whole run.
    EXPECT_EQ(&boot::再開ハンドラ(), &boot::再開ハンドラ());
}

// A title or stage that finds the set-up incomplete loads the environment scene again, for
// instance after an ad frame failed at start-up: the first environment keeps everything it holds.
TEST_F(BootTest, ASecondEnvironmentSceneChangesNothing) {
    engine.loadScene("gameenv");
    engine.step();
    GameEnv* env = GameEnv::instance;
    Ad* ad = Ad::instance;
    auto* stat = com::zelkora::adv::GameStat::instance;
    ASSERT_TRUE(env && ad && stat);
    com::zelkora::adv::GameStat::set値("ステージ", "2");
    Log::clear();
    GameEnv::シーン追加("gameenv");
    engine.stepFrames(2);
    EXPECT_EQ(GameEnv::instance, env);
    EXPECT_EQ(Ad::instance, ad);
    EXPECT_EQ(com::zelkora::adv::GameStat::instance, stat);
    EXPECT_EQ(com::zelkora::adv::GameStat::get値("ステージ", ""), "2");
    EXPECT_FALSE(Log::contains("a second audio player"));
    int environments = 0;
    engine.forEachElement([&](Element& e) { environments += e.getComponent<GameEnv>() ? 1 : 0; }, true);
    EXPECT_EQ(environments, 1);
}

}  // namespace
