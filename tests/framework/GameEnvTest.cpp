/*
 * Drives the static interface of GameEnv through a real Engine: which instance is in charge, pause
 * callbacks, scene moves, sound, display metrics, and the configuration download behind a set-up.
 * The fixtures build on one another: the base one opens a preference store in a temporary folder,
 * the scene one adds a build list and a scene builder, and the set-up one adds a loopback HTTP
 * server and an ordered trail of events. Hooks, settings, preferences and log records are shared
 * by the whole process, so the base SetUp resets them. Scene loads, destruction and downloads need
 * frames, so the assertions are placed around engine.step().
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/SceneTypes.h"
#include "framework/env/GameEnv.h"
#include "tests/support/RandomPair.h"
#include "framework/env/GameSound.h"
#include "framework/net/Crypt.h"
#include "framework/net/XmlLoader.h"
#include "framework/scene/SceneObject.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/SceneFile.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::GameEnv;
using com::zelkora::adv::SceneObject;

namespace {

// Both ends of the download use this pair: SetUp puts it into the cipher_key and cipher_iv
// settings, and serve() enciphers the body with the same two strings.
const std::string kKey = testsupport::randomCipherText();
const std::string kIv = testsupport::randomCipherText();
// Looked up as an Error record when setup is called with no GameEnv in a scene, so it has to match
// the environment's own message.
constexpr const char* kNoEnv = "GameEnvがシーンに存在しない状況でセットアップが行われました";

using testsupport::TempFolder;

// Everything class-level in the environment goes back to how a fresh run of the app has it.
void resetEnvironmentStatics() {
    // The tests give these hooks lambdas that capture locals by reference. One left in place would
    // point at dead variables once its test had returned.
    GameEnv::onアプリ一時停止 = {};
    GameEnv::onアプリ再開 = {};
    GameEnv::onシーン移動 = {};
    GameEnv::広告設定の受け渡し = {};
    // The names in the cache belong to scenes of an engine that goes away with its test, so the
    // cache is emptied as well as switched off.
    SceneObject::キャッシュをする = false;
    SceneObject::キャッシュリセット();
}

// Base fixture. A new one is constructed for each test, so the folder and the engine start fresh,
// while the process-wide state has to be reset by hand.
class GameEnvTest : public ::testing::Test {
protected:
    // Paths and preferences point at the temporary folder before the settings are reloaded, and
    // overrides made by an earlier test are dropped first. The log is cleared after these steps,
    // so that records they may leave do not count in a test's assertions.
    void SetUp() override {
        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        Settings::clearOverrides();
        Settings::reload();
        Log::clear();
        resetEnvironmentStatics();
    }
    // The sink goes first: the set-up fixture installs one that captures the fixture itself, and
    // the engine is destroyed only after TearDown, when the derived members are already gone.
    void TearDown() override {
        Log::setSink({});
        resetEnvironmentStatics();
        Settings::clearOverrides();
        Prefs::close();
    }

    // Adds a GameEnv to a new scene of its own. A second call in the same engine works too, but
    // the component it returns is removed at the next step, so that reference must not be kept
    // beyond it.
    GameEnv& makeEnvironment(const std::string& sceneName = "gameenv") {
        return engine.createScene(sceneName).createRoot("GameEnv").addComponent<GameEnv>();
    }

    TempFolder data;  // outlives the engine, which writes nothing on its way out
    Engine engine;
};

// Neither callback runs here, not even the error one, so the log record is all a caller gets.
// Three frames are stepped to catch a callback that would come late.
TEST_F(GameEnvTest, SetupWithoutAnEnvironmentOnlyLogs) {
    int calls = 0;
    GameEnv::setup([&] { ++calls; }, [&] { ++calls; });
    engine.stepFrames(3);
    EXPECT_TRUE(Log::has(LogLevel::Error, kNoEnv));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(GameEnv::is設定完了());
}

// The screen size belongs to the first environment: the width setting changes to 1080 before the
// second one is created, yet 720 by 1280 must remain. The completed flag is set by hand to show
// that the second environment does not reset it either.
TEST_F(GameEnvTest, ASecondEnvironmentLeavesTheFirstInCharge) {
    Settings::set("screen_width", "720");
    Settings::set("screen_height", "1280");
    auto& first = makeEnvironment();
    Settings::set("screen_width", "1080");
    GameEnv::設定完了しているか = true;
    int pauses = 0;
    GameEnv::onアプリ一時停止 = [&] { ++pauses; };

    auto& second = makeEnvironment("again");
    // Unlike the reference, a handle can still be tested after its object is destroyed. It turns
    // false once the step has removed the second environment.
    auto secondHandle = handleOf(&second);
    EXPECT_EQ(GameEnv::instance, &first);
    // Still there until the frame ends: it must not answer the app's events meanwhile.
    engine.setPaused(true);
    EXPECT_EQ(pauses, 1);
    engine.step();
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(GameEnv::instance, &first);
    EXPECT_EQ(GameEnv::実際の画面width, 720);
    EXPECT_EQ(GameEnv::実際の画面height, 1280);
    EXPECT_TRUE(GameEnv::is設定完了());
    EXPECT_TRUE(first.element().survives());
}

// The first pause and resume find empty hooks and must pass quietly. Later, three changes give
// three entries, which shows one call per change, in the order the changes were made.
TEST_F(GameEnvTest, BackgroundAndForegroundReachTheirCallbacks) {
    makeEnvironment();
    engine.setPaused(true);  // nothing registered yet: nothing happens
    engine.setPaused(false);
    std::vector<std::string> trail;
    GameEnv::onアプリ一時停止 = [&] { trail.push_back("pause"); };
    GameEnv::onアプリ再開 = [&] { trail.push_back("resume"); };
    engine.setPaused(true);
    engine.setPaused(false);
    engine.setPaused(true);
    EXPECT_EQ(trail, (std::vector<std::string>{"pause", "resume", "pause"}));
}

// ---------------------------------------------------------------- installation id

TEST_F(GameEnvTest, InstallationIdIsStableAcrossRestartsAndNewAfterClearing) {
    // The id is 32 lowercase hexadecimal digits, made when none is stored and kept under the
    // preference "uuid", from which later calls take it.
    const std::string id = GameEnv::get固有ID();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_EQ(GameEnv::get固有ID(), id);

    Prefs::close();  // a restart: the store is read back from the same folder
    Prefs::open(data.path());
    EXPECT_EQ(Prefs::getString("uuid"), id);
    EXPECT_EQ(GameEnv::get固有ID(), id);

    // With the stored value gone, the next call has to draw a new id and store that one as well,
    // which the second close and open confirms.
    Prefs::deleteAll();
    const std::string fresh = GameEnv::get固有ID();
    EXPECT_TRUE(std::regex_match(fresh, std::regex("[0-9a-f]{32}"))) << fresh;
    EXPECT_NE(fresh, id);
    Prefs::close();
    Prefs::open(data.path());
    EXPECT_EQ(GameEnv::get固有ID(), fresh);
}

// ---------------------------------------------------------------- scenes

class GameEnvSceneTest : public GameEnvTest {
protected:
    // The base SetUp runs first because it clears the hooks and the name cache. Loading the scene
    // is only a request, so one step is taken before a test looks at GameEnv::instance. The last
    // value of each entry is the scene number that the tests compare: gameenv 0, title 1, select
    // 2.
    void SetUp() override {
        GameEnvTest::SetUp();
        engine.setBuildList({{"gameenv", "MyGameAsset/Scene/gameenv", 0},
                             {"title", "title", 1},
                             {"select", "select", 2}});
        // Takes the place of scene files. The gameenv scene gets just the environment; another
        // scene gets one root named after it, so "title" yields "title_obj", and looking up that
        // name tells whether the scene is loaded.
        engine.setSceneBuilder([](Scene& s, const SceneEntry& e) {
            if (e.name == "gameenv") {
                s.createRoot("GameEnv").addComponent<GameEnv>();
                return true;
            }
            s.createRoot(e.name + "_obj").addComponent<SceneObject>();
            return true;
        });
        engine.loadScene("gameenv");
        engine.step();
    }
    // Reads the map without calling Find, since Find also succeeds for an object that is in a
    // scene but not in the cache. After the removal of "select", title_obj is uncached and can
    // still be found.
    static bool cached(const std::string& name) { return SceneObject::cacheSceanObject.count(name) != 0; }
};

// The three operations differ. A move runs the hook and empties the cache, an addition does
// neither, and a removal empties the cache without running the hook. The move counter shows it: 1
// after the first move, still 1 after the addition, and 2 after the last move.
TEST_F(GameEnvSceneTest, MovesResetTheNameCacheAndAdditionsKeepIt) {
    ASSERT_NE(GameEnv::instance, nullptr);
    GameEnv* env = GameEnv::instance;
    int moves = 0;
    GameEnv::onシーン移動 = [&] { ++moves; };

    GameEnv::シーン移動("title");
    EXPECT_EQ(moves, 1);  // run at the request; the load itself waits for the frame boundary
    EXPECT_TRUE(engine.hasPendingSceneOps());
    engine.step();
    EXPECT_EQ(GameEnv::get現在のシーン番号(), 1);
    EXPECT_EQ(GameEnv::instance, env);
    ASSERT_NE(SceneObject::Find("title_obj"), nullptr);
    EXPECT_TRUE(cached("title_obj"));

    // An added scene does not become the current one: its object can be found after the step,
    // while the scene number stays 1.
    GameEnv::シーン追加("select");
    EXPECT_TRUE(cached("title_obj"));
    engine.step();
    EXPECT_TRUE(cached("title_obj"));
    EXPECT_NE(SceneObject::Find("select_obj"), nullptr);
    EXPECT_EQ(GameEnv::get現在のシーン番号(), 1);
    EXPECT_EQ(moves, 1);

    // The whole cache is dropped at the request, including title_obj, whose scene stays loaded.
    // The object of the removed scene disappears only with the step.
    GameEnv::シーン削除("select");
    EXPECT_FALSE(cached("title_obj"));
    EXPECT_FALSE(cached("select_obj"));
    engine.step();
    EXPECT_EQ(SceneObject::Find("select_obj"), nullptr);
    EXPECT_NE(SceneObject::Find("title_obj"), nullptr);

    // The overload that takes a scene number follows the same rules as the one that takes a name.
    // The old scene's object goes, but the environment is still the object it was at the start.
    GameEnv::シーン移動(2);
    EXPECT_FALSE(cached("title_obj"));
    EXPECT_EQ(moves, 2);
    engine.step();
    EXPECT_EQ(GameEnv::get現在のシーン番号(), 2);
    EXPECT_EQ(SceneObject::Find("title_obj"), nullptr);
    EXPECT_EQ(GameEnv::instance, env);
}

// Both overloads are tried. The step gives a load that was queued by mistake the chance to run
// before the scene number is compared with 0.
TEST_F(GameEnvSceneTest, AMoveToAnUnknownSceneLogsAndStays) {
    GameEnv::シーン移動("nowhere");
    GameEnv::シーン移動(99);
    engine.step();
    EXPECT_TRUE(Log::has(LogLevel::Error, "scene not in the build list: nowhere"));
    EXPECT_TRUE(Log::has(LogLevel::Error, "scene number not in the build list: 99"));
    EXPECT_EQ(GameEnv::get現在のシーン番号(), 0);
    EXPECT_NE(GameEnv::instance, nullptr);
}

// No environment is created here, so the static call has to work without an instance.
TEST_F(GameEnvTest, FrameRateGoesToTheEngine) {
    GameEnv::setフレームレート(24);
    EXPECT_EQ(engine.targetFrameRate(), 24);
}

// ---------------------------------------------------------------- sound

TEST_F(GameEnvTest, SoundAndMusicReachThePlayerInOrder) {
    // SceneFile creates components from the type names in the "c" attribute, so the types are
    // registered before the scene is built.
    com::zelkora::registerEnvSceneTypes();
    auto& scene = engine.createScene("gameenv");
    {
        AwakeBatch batch;
        // The item list is untidy on purpose: "push, get,bgm," must give three names, with the
        // space before "get" trimmed and the empty piece after the last comma dropped.
        SceneFile::build(scene, R"(<scene><e name="AudioController" c="AudioPlayer,GameSound" items="push, get,bgm,"/></scene>)",
                         "gameenv.xml");
    }
    AudioPlayer* player = Audio::player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->items, (std::vector<std::string>{"push", "get", "bgm"}));
    EXPECT_NE(player->element().getComponent<com::zelkora::GameSound>(), nullptr);

    GameEnv::se再生("push");
    GameEnv::bgm再生("bgm");
    EXPECT_TRUE(player->isLooping("bgm"));
    GameEnv::bgm停止("bgm");
    EXPECT_FALSE(player->isLooping("bgm"));
    GameEnv::se再生("nope");
    // Calls are recorded in order, even for a name the catalogue lacks. The third value is true
    // just for the start of the music, and the fourth is false just for "nope", which also leaves
    // a warning.
    const std::vector<AudioCall> want{{"push", AudioCall::Play, false, true},
                                      {"bgm", AudioCall::Play, true, true},
                                      {"bgm", AudioCall::Stop, false, true},
                                      {"nope", AudioCall::Play, false, false}};
    EXPECT_EQ(player->calls(), want);
    EXPECT_TRUE(Log::has(LogLevel::Warning, "audio item not in the catalogue: nope"));

    // Without a player every call does nothing.
    engine.destroy(player->element());
    // Destruction takes effect with the step. Without it the player would still be there and the
    // calls below would reach it.
    engine.step();
    ASSERT_EQ(Audio::player(), nullptr);
    // Removes the warning about "nope", so that the empty log at the end speaks for the three
    // calls without a player.
    Log::clear();
    GameEnv::se再生("push");
    GameEnv::bgm再生("bgm");
    GameEnv::bgm停止("bgm");
    EXPECT_TRUE(Log::records().empty());
}

// One music at a time: a music started while another loops replaces it (a stage's music under the
// next stage's after a scene move); the same music again keeps looping, and sounds stop nothing.
TEST_F(GameEnvTest, AMusicStartedWhileAnotherLoopsReplacesIt) {
    com::zelkora::registerEnvSceneTypes();
    auto& scene = engine.createScene("gameenv");
    {
        AwakeBatch batch;
        SceneFile::build(scene, R"(<scene><e name="AudioController" c="AudioPlayer,GameSound" items="push,bgm,bgm_grandpa"/></scene>)",
                         "gameenv.xml");
    }
    AudioPlayer* player = Audio::player();
    ASSERT_NE(player, nullptr);
    GameEnv::bgm再生("bgm_grandpa");
    GameEnv::se再生("push");
    GameEnv::bgm再生("bgm_grandpa");
    EXPECT_EQ(player->loopingItems(), std::vector<std::string>{"bgm_grandpa"});
    GameEnv::bgm再生("bgm");
    EXPECT_EQ(player->loopingItems(), std::vector<std::string>{"bgm"});
    // Changing from "bgm_grandpa" to "bgm" shows as a Stop of the old item followed by a Play of
    // the new one. Repeating "bgm_grandpa" adds a second Play with no Stop between.
    const std::vector<AudioCall> want{{"bgm_grandpa", AudioCall::Play, true, true},
                                      {"push", AudioCall::Play, false, true},
                                      {"bgm_grandpa", AudioCall::Play, true, true},
                                      {"bgm_grandpa", AudioCall::Stop, false, true},
                                      {"bgm", AudioCall::Play, true, true}};
    EXPECT_EQ(player->calls(), want);
    // A stopped music is not stopped again.
    GameEnv::bgm停止("bgm");
    // Forgets the calls so far, including the Stop just made, so that a second Stop for "bgm"
    // would stand out as an extra entry.
    player->clearCalls();
    GameEnv::bgm再生("bgm_grandpa");
    EXPECT_EQ(player->calls(), (std::vector<AudioCall>{{"bgm_grandpa", AudioCall::Play, true, true}}));
}

// ---------------------------------------------------------------- display metrics

TEST_F(GameEnvTest, DisplayDensityIsLoggedAsTheDeviceReportsIt) {
    // One device: the settings to override, the density to be returned, and the complete log text.
    // An empty list of settings checks the defaults.
    struct Case {
        std::vector<std::pair<std::string, std::string>> settings;
        float density;
        std::string text;
    };
    const std::vector<Case> cases{
        {{},
         2.0f,
         "android.util.DisplayMetrics\nDensity: 2\nDensityDPI: 320\nHeightPixels: 1136\nWidthPixels: 640\n"
         "ScaledDensity: 2\nXDPI: 320\nYDPI: 320\n."},
        {{{"density", "2.625"},
          {"density_dpi", "420"},
          {"screen_width", "1080"},
          {"screen_height", "2340"},
          {"scaled_density", "2.75"},
          {"xdpi", "403.411"},
          {"ydpi", "409.432"}},
         2.625f,
         "android.util.DisplayMetrics\nDensity: 2.625\nDensityDPI: 420\nHeightPixels: 2340\nWidthPixels: 1080\n"
         "ScaledDensity: 2.75\nXDPI: 403.411\nYDPI: 409.432\n."},
        // A setting that is no number keeps the default rather than inventing a device.
        {{{"density", "two"}, {"screen_width", "640px"}},
         2.0f,
         "android.util.DisplayMetrics\nDensity: 2\nDensityDPI: 320\nHeightPixels: 1136\nWidthPixels: 640\n"
         "ScaledDensity: 2\nXDPI: 320\nYDPI: 320\n."},
    };
    // Overrides are cleared for each case. Otherwise the height of 2340 from the second case would
    // still be in force where the third expects the default 1136.
    for (const auto& c : cases) {
        Settings::clearOverrides();
        for (const auto& [k, v] : c.settings) Settings::set(k, v);
        Log::clear();
        // Exact comparison works for these floats, because 2 and 2.625 have exact binary values.
        EXPECT_EQ(GameEnv::get画面密度(), c.density);
        ASSERT_FALSE(Log::records().empty());
        // A setting that is not a number adds a warning ahead of the report, so the report is
        // expected as the last record and not as the sole one.
        EXPECT_EQ(Log::records().back().level, LogLevel::Info);
        EXPECT_EQ(Log::records().back().text, c.text);
    }
    // These warnings come from the last case, and the loop clears the log at the start of each
    // one. A case added after it would erase them before this check.
    EXPECT_TRUE(Log::has(LogLevel::Warning, "screen setting 'density' is not a number: 'two'; using 2"));
    EXPECT_TRUE(Log::has(LogLevel::Warning, "screen setting 'screen_width' is not a number: '640px'; using 640"));
}

// Needs no engine or store, so it uses no fixture. The value 1.3312501 loses its last digits and
// reads "1.33125", while 1e7 switches to an exponent with a capital E, a sign and two digits.
TEST(ScreenFormat, FloatsReadTheWayTheGameRuntimeWritesThem) {
    const std::vector<std::pair<float, std::string>> cases{
        {2.0f, "2"},       {2.5f, "2.5"},     {0.75f, "0.75"},      {403.411f, "403.411"},
        {1.3312501f, "1.33125"}, {1e7f, "1E+07"}, {-1.5f, "-1.5"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(Screen::formatFloat(v), text) << v;
}

// ---------------------------------------------------------------- configuration download

// A loopback stand-in for the house server: answers the configuration request with a set body.
class ConfigServer {
public:
    // The order matters. The route is registered, then a free port is bound on the calling thread,
    // so port() is valid once construction ends, and then a second thread listens. The closing
    // loop waits until the server runs; without it, a request or a stop() right after construction
    // could come too early.
    ConfigServer() {
        // Runs on a thread of the server while the test thread sets the body and reads the
        // results, hence the lock. The three parameters are joined with slashes, which gives
        // "android/100/10046" for the expected request.
        server_.Get("/tollen/c.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_);
            query_ = req.get_param_value("os") + "/" + req.get_param_value("version") + "/" +
                     req.get_param_value("aid");
            ++requests_;
            res.set_content(body_, "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ConfigServer() { stop(); }
    // Can be called again: after an explicit stop, the destructor finds the thread no longer
    // joinable and skips the join. The join itself is needed, because destroying a joinable
    // std::thread ends the process.
    void stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    // Keeps its value after stop(), which the server-down case needs to address a port where
    // nobody listens.
    int port() const { return port_; }
    void setBody(std::string b) {
        std::lock_guard lock(m_);
        body_ = std::move(b);
    }
    std::string query() {
        std::lock_guard lock(m_);
        return query_;
    }
    int requests() {
        std::lock_guard lock(m_);
        return requests_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Guards the three fields below it. The port needs no lock, since it is written before the
    // listening thread starts.
    std::mutex m_;
    std::string body_;
    std::string query_;
    int requests_ = 0;
};

// Holds conf entries at two depths, one directly under the root and one inside a group. Both
// values are expected in the preferences, so a reader that looks only at the root's children would
// fail.
constexpr const char* kGoodDocument =
    R"(<?xml version="1.0" encoding="UTF-8"?><config><conf name="adenable" value="on"/>)"
    R"(<group><conf name="自社広告表示" value="yes"/></group>)"
    R"(<waku name="フッター" type="banner320x50" anchor="bottom"><asp name="nend" rate="100"/></waku></config>)";

// Fixture for the download. A test calls serve() to set the answer, setupRecording() to start, and
// runDownload() to step frames until the work ends; the trail then holds what happened, in order.
class GameEnvSetupTest : public GameEnvTest {
protected:
    // The settings are written after the base SetUp, which would clear them. The server is a
    // member, so it is already listening when its port is asked for.
    void SetUp() override {
        GameEnvTest::SetUp();
        Settings::set("cipher_key", kKey);
        Settings::set("cipher_iv", kIv);
        Settings::set("server", "http://127.0.0.1:" + std::to_string(server.port()) + "/");
        env = &makeEnvironment();
        // The trail: the environment's error logs and the callbacks, in the order they happen.
        Log::setSink([this](const LogRecord& r) {
            // Other levels are left out, so that informational records and warnings do not disturb
            // the expected trail.
            if (r.level == LogLevel::Error) trail.push_back("log:" + r.text);
        });
    }
    // Takes plain text and enciphers it. A test that wants a raw body, such as an empty one, calls
    // setBody on the server directly.
    void serve(const std::string& plaintext) {
        server.setBody(com::zelkora::Crypt::encrypt(plaintext, kKey, kIv));
    }
    // Frames until the environment runs no download any more (or a wall-clock limit).
    void runDownload() {
        // Steps at least once, so the set-up gets a frame before the count of running sequences is
        // read. The short sleep leaves time for the server's thread, and the 20 second limit turns
        // a hang into a failure.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            engine.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (engine.runningSequencesOf(env->element()) > 0 && std::chrono::steady_clock::now() < deadline);
        // A failed ASSERT leaves just this helper, so the calling test goes on with its own
        // checks.
        ASSERT_EQ(engine.runningSequencesOf(env->element()), 0u) << "the download never ended";
    }
    // The entry reads "complete(done)" if the completed flag is already set when the callback
    // runs; the tests expect plain "complete". It is pushed before the extra action, so an action
    // that throws still leaves it in the trail.
    void setupRecording(std::function<void()> extraOnComplete = {}) {
        GameEnv::setup(
            [this, extraOnComplete] {
                trail.push_back(GameEnv::is設定完了() ? "complete(done)" : "complete");
                if (extraOnComplete) extraOnComplete();
            },
            [this] { trail.push_back("error"); });
    }
    // The complete address the client is expected to request. The loader's report of an unparsable
    // text begins with it.
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(server.port()) +
               "/tollen/c.php?os=android&version=100&aid=10046";
    }

    ConfigServer server;
    // Points to a component owned by the engine; it is used to count that element's running
    // sequences and its loaders.
    GameEnv* env = nullptr;
    std::vector<std::string> trail;
};

TEST_F(GameEnvSetupTest, AGoodDocumentStoresItsSettingsHandsOverTheFramesAndCompletes) {
    serve(kGoodDocument);
    std::vector<std::string> handed;
    GameEnv::広告設定の受け渡し = [&](const pugi::xml_document& doc) {
        handed.push_back(doc.select_node("//waku").node().attribute("name").value());
        // The settings are stored before the frames are handed over.
        handed.push_back(Prefs::getString("adenable"));
    };
    setupRecording();
    EXPECT_FALSE(GameEnv::is設定完了());
    runDownload();
    EXPECT_EQ(server.query(), "android/100/10046");
    EXPECT_EQ(trail, (std::vector<std::string>{"complete"}));  // not yet complete inside the callback
    EXPECT_TRUE(GameEnv::is設定完了());
    EXPECT_EQ(handed, (std::vector<std::string>{"フッター", "on"}));
    EXPECT_EQ(Prefs::getString("自社広告表示"), "yes");
    Prefs::close();  // flushed: a restart reads them back
    Prefs::open(data.path());
    EXPECT_EQ(Prefs::getString("adenable"), "on");
    EXPECT_FALSE(Log::contains("GAMEENV失敗"));

    // Every set-up is a new download with a loader of its own; a failing later one keeps the state.
    server.setBody("");
    setupRecording();
    runDownload();
    EXPECT_EQ(server.requests(), 2);
    EXPECT_EQ(env->element().getComponents<com::zelkora::XmlLoader>().size(), 2u);
    EXPECT_TRUE(GameEnv::is設定完了());
}

// Compares the full order of error records and callbacks for five failures. The conf values are
// stored once the document has been parsed and before the frames are handed over, so the last
// three cases leave "adenable" stored although the set-up failed.
TEST_F(GameEnvSetupTest, FailuresReportAndCallTheErrorAction) {
    struct Case {
        const char* what;
        std::string plaintext;  // served enciphered
        bool serverDown;
        bool loaderReports;  // the loader logs the text it could not parse
        std::function<void(const pugi::xml_document&)> handOver;
        std::function<void()> extraOnComplete;
        std::vector<std::string> trail;
        bool confStored;
    };
    // An empty function, the same state the reset leaves: nobody has registered to take the
    // frames.
    auto noAdManager = std::function<void(const pugi::xml_document&)>{};
    auto accept = [](const pugi::xml_document&) {};
    // In the malformed document the conf entry is well formed and the text breaks off later, yet
    // nothing may be stored. In the last case the success action throws, so both callbacks run:
    // "complete", then the logged failure, then "error".
    const std::vector<Case> cases{
        {"server down", kGoodDocument, true, false, accept, {}, {"log:GAMEENV失敗", "error"}, false},
        {"malformed document", "<config><conf name=\"adenable\" value=\"on\"/><waku", false, true, accept, {},
         {"log:GAMEENV失敗", "error"}, false},
        {"no ad manager", kGoodDocument, false, false, noAdManager, {},
         {"log:GAMEENV失敗=no ad manager: the ad frames have nowhere to go", "error"}, true},
        {"malformed frames", kGoodDocument, false, false,
         [](const pugi::xml_document&) { throw std::runtime_error("bad waku rate"); }, {},
         {"log:GAMEENV失敗=bad waku rate", "error"}, true},
        {"failure inside the success action", kGoodDocument, false, false, accept,
         [] { throw std::runtime_error("ad creation failed"); },
         {"complete", "log:GAMEENV失敗=ad creation failed", "error"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a value stored by an earlier case could meet the expectation of the next
        // one.
        Prefs::deleteAll();
        Log::clear();
        trail.clear();
        serve(c.plaintext);
        // Nobody listens on the port of a server that has stopped.
        ConfigServer gone;
        gone.stop();
        const int port = c.serverDown ? gone.port() : server.port();
        // The environment already exists at this point, so the address has to be read when the
        // set-up runs and not when the component is created.
        Settings::set("server", "http://127.0.0.1:" + std::to_string(port) + "/");
        GameEnv::広告設定の受け渡し = c.handOver;
        setupRecording(c.extraOnComplete);
        runDownload();
        EXPECT_EQ(trail, c.trail);
        EXPECT_FALSE(GameEnv::is設定完了());
        EXPECT_EQ(Prefs::getString("adenable"), c.confStored ? "on" : "");
        if (c.loaderReports) {
            // The loader reports the unparsable text itself before the environment's failure.
            const std::string said = url() + c.plaintext;
            bool loaderLogged = false;
            // The search ends at the environment's failure record, so a loader report that came
            // after it would not count.
            for (const auto& r : Log::records()) {
                if (r.text == "GAMEENV失敗") break;
                if (r.text.starts_with(said) && r.text.size() > said.size()) loaderLogged = true;
            }
            EXPECT_TRUE(loaderLogged);
        }
    }
}

}  // namespace
