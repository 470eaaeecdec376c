/*
 * Starts the whole app against loopback servers and follows it from the start scene to the title,
 * or checks that it stays where it is. StartUp sets the server address, gives the engine its
 * scenes and steps frames until a condition holds. A house server supplies well-formed replies,
 * and RawServer supplies bodies that cannot be deciphered. The app keeps its state in statics, so
 * StartUp and the fixture both reset them, and an app is destroyed before the server it talks to.
 * The tests read results from the preferences, the log and the recorded reports.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <pugixml.hpp>

#include "ads/Ad.h"
#include "framework/SceneTypes.h"
#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "shell/boot/boot.h"
#include "shell/stage/StageTypes.h"
#include "tools/house_server/HouseServer.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::GameEnv;
using com::zelkora::adv::SceneObject;

namespace {

// Both strings have 32 characters, as the house server requires. The fixture also puts them in the
// settings, so the app deciphers with the same pair.
const char* const kKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
const char* const kIv = "543210ZYXWVUTSRQPONMLKJIHGFEDCBA";
const char* const kFailure = "ローディングに失敗した。アプリを起動しません。";

using testsupport::TempFolder;

// Answers the configuration with a fixed body, which the house server never would, and counts
// the installation reports.
class RawServer {
public:
    // The handler holds its own copy of the body, so the reply does not depend on the
    // constructor's argument staying alive.
    explicit RawServer(std::string body) {
        server_.Get("/tollen/c.php", [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "text/plain");
        });
        server_.Get("/tollen/i.php", [this](const httplib::Request&, httplib::Response& res) {
            // Handlers run on server threads while the test reads the counter from its own.
            std::lock_guard lock(mutex_);
            ++installs_;
            res.set_content("ok", "text/plain");
        });
        // Binding comes before the thread starts, so the port is known as soon as the constructor
        // returns, and the wait below ensures that the server is already accepting.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RawServer() {
        // The order matters: stop() makes the listening call return, and join() then waits for the
        // thread. Destroying a thread that is still joinable would end the process.
        server_.stop();
        thread_.join();
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int installs() const {
        std::lock_guard lock(mutex_);
        return installs_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Mutable so that the const getter can lock it.
    mutable std::mutex mutex_;
    int installs_ = 0;
};

// A cold start of the app: the shipped start scene and environment, a stand-in title.
class StartUp {
public:
    // The address must be in the settings before the first scene is loaded, because the app's
    // scenes make the requests from there.
    explicit StartUp(const std::string& server) {
        Settings::set("server", server);
        engine.setBuildList({{"boot", "boot", 0}, {"gameenv", "MyGameAsset/Scene/gameenv", 1}, {"title", "title", 2}});
        engine.setSceneBuilder([](Scene& s, const SceneEntry& e) {
            // The title is replaced by a single empty root, so reaching it needs none of the real
            // title's content.
            if (e.name == "title") {
                s.createRoot("titleの代わり");
                return true;
            }
            // The second field of a build entry is the path below the scenes folder, so gameenv is
            // read from scenes/MyGameAsset/Scene/gameenv.xml.
            SceneFile::buildFile(s, fs::path(RUMOWANA_ASSETS_DIR) / "scenes" / (e.path + ".xml"));
            return true;
        });
        engine.loadScene("boot");
    }
    // Puts back the statics that a run changes, so the next StartUp in the same process is a cold
    // start again. This runs while the engine still exists, since members are destroyed after the
    // destructor body.
    ~StartUp() {
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
        GameEnv::onアプリ再開 = {};
        boot::confloaded = false;
    }
    // Frames with real time for the downloads, until done() or 20 s.
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before a frame is stepped, so one that already holds costs no
        // frame. A false result means that time ran out.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool onStartScene() const { return engine.findActive("boot") != nullptr; }
    bool onTitle() const { return engine.sceneByName("title") != nullptr; }

    Engine engine;
};

class StartUpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        com::zelkora::adv::registerSceneTypes();
        com::zelkora::ad::install();
        registerStageShellTypes();
        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        Settings::clearOverrides();
        Settings::set("cipher_key", kKey);
        Settings::set("cipher_iv", kIv);
        // Several tests count log lines or look for a failure message, so lines from earlier tests
        // must not remain.
        Log::clear();
        boot::confloaded = false;
    }
    void TearDown() override {
        // The app goes first, while its server still answers and the settings and preferences it
        // uses are still open.
        app.reset();
        house.reset();
        Settings::clearOverrides();
        Prefs::close();
        Paths::setDataFolder({});
    }
    // Writes the given configuration beside an empty hint document and returns the folder for a
    // server to use. A second call in the same test overwrites the first files.
    fs::path documents(const std::string& config) {
        std::ofstream(docs.path() / "c.xml") << config;
        std::ofstream(docs.path() / "h.xml") << "<hints/>";
        return docs.path();
    }
    // The app started against a house server that serves `config`, run until it is on the title.
    void startOnTitle(const std::string& config) {
        house = std::make_unique<tools::HouseServer>(tools::HouseServer::Options{documents(config), kKey, kIv});
        house->start();
        app = std::make_unique<StartUp>(house->baseUrl());
        // A fatal failure here ends only this helper, so the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(app->runUntil([&] { return app->onTitle(); }));
    }
    // Matches on the text alone, whatever the level of the record, and keeps the order of the log.
    static std::vector<std::string> infoLinesWith(const std::string& fragment) {
        std::vector<std::string> out;
        for (auto& r : Log::records())
            if (r.text.find(fragment) != std::string::npos) out.push_back(r.text);
        return out;
    }

    TempFolder data, docs;
    std::unique_ptr<tools::HouseServer> house;
    std::unique_ptr<StartUp> app;  // goes before its server
};

TEST_F(StartUpServerTest, AColdStartStoresTheConfigurationReportsOnceAndMovesToTheTitle) {
    tools::HouseServer server({fs::path(RUMOWANA_ASSETS_DIR) / "server", kKey, kIv});
    server.start();
    StartUp app(server.baseUrl());
    // The start takes shape frame by frame: after one step the start scene is active, and after
    // the second the environment it brings in must exist.
    app.engine.step();
    EXPECT_TRUE(app.onStartScene());
    app.engine.step();
    ASSERT_NE(GameEnv::instance, nullptr) << "the start scene brings the environment in";

    ASSERT_TRUE(app.runUntil([&] { return app.onTitle(); })) << "never moved on";
    EXPECT_FALSE(app.onStartScene());
    EXPECT_TRUE(boot::confloaded);
    EXPECT_TRUE(GameEnv::is設定完了());
    EXPECT_EQ(app.engine.targetFrameRate(), 24);
    EXPECT_TRUE(GameEnv::onアプリ再開);
    EXPECT_FALSE(Log::contains(kFailure));
    EXPECT_NE(GameEnv::instance, nullptr);
    EXPECT_NE(com::zelkora::ad::Ad::instance, nullptr);

    // Every setting of the served document is stored, on the device too.
    pugi::xml_document shipped;
    ASSERT_TRUE(shipped.load_file((fs::path(RUMOWANA_ASSETS_DIR) / "server" / "c.xml").c_str()));
    // Reopening forces the values to be read back from the data folder, which shows that they were
    // written there.
    Prefs::close();
    Prefs::open(data.path());
    int confs = 0;
    for (auto n : shipped.select_nodes("//conf")) {
        ++confs;
        // The fallback text tells a setting that was never stored from one stored with an empty
        // value.
        EXPECT_EQ(Prefs::getString(n.node().attribute("name").value(), "<absent>"), n.node().attribute("value").value());
    }
    // Without this a document with no conf elements would pass the loop unnoticed.
    EXPECT_GT(confs, 0);

    // Every ad frame was asked for: made, or logged as missing or drawing no network.
    using com::zelkora::ad::Ad;
    // This list runs parallel to the names below: entry i here belongs to entry i there, so both
    // must be changed together.
    const bool made[] = {Ad::getバナー("フッター") != nullptr, Ad::getバナー("フッターアップ") != nullptr,
                         Ad::getバナー("レクタングル") != nullptr,
                         Ad::getインターステシャル("起動後インターステシャル") != nullptr,
                         Ad::get動画広告("ヒント動画") != nullptr, Ad::getインセンティブ広告() != nullptr};
    const char* const frames[] = {"フッター", "フッターアップ", "レクタングル", "起動後インターステシャル", "ヒント動画",
                                  "インセンティブ広告"};
    for (size_t i = 0; i < std::size(frames); ++i) {
        bool logged = false;
        // Comparing the end of the line, with the name= part included, keeps フッター from being
        // matched by a line about フッターアップ.
        for (auto& line : infoLinesWith(" name=")) logged = logged || line.ends_with(std::string(" name=") + frames[i]);
        EXPECT_TRUE(made[i] || logged) << frames[i];
    }

    // One installation report, with the id the environment made.
    ASSERT_TRUE(app.runUntil([&] { return !server.reports().empty(); }));
    // A few more frames give a mistaken second report the chance to be sent before the count is
    // checked.
    app.engine.stepFrames(5);
    const auto reports = server.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].path, "/tollen/i.php");
    EXPECT_EQ(reports[0].params, (std::vector<std::pair<std::string, std::string>>{
                                     {"os", "android"}, {"version", "100"}, {"aid", "10046"}, {"u", GameEnv::get固有ID()}}));
    EXPECT_EQ(GameEnv::get固有ID().size(), 32u);
}

// The banners are made in the start-up's own order, whatever order the document lists them in.
TEST_F(StartUpServerTest, TheThreeBannersAreMadeFooterFooterUpThenRectangle) {
    // The document lists the rectangle first and the footer last, the reverse of the expected
    // order, so following the document would fail the test.
    ASSERT_NO_FATAL_FAILURE(startOnTitle(R"(<config>
  <waku name="レクタングル" type="banner300x250" anchor="center">
    <asp name="iron" rate="100"><param name="param" value="rectangle"/></asp>
  </waku>
  <waku name="フッターアップ" type="banner320x50" anchor="bottom" margin="100">
    <asp name="iron" rate="100"><param name="param" value="footerup"/></asp>
  </waku>
  <waku name="フッター" type="banner320x50" anchor="bottom" margin="0">
    <asp name="iron" rate="100"><param name="param" value="footer"/></asp>
  </waku>
</config>)"));
    using com::zelkora::ad::Ad;
    ASSERT_NE(Ad::instance, nullptr);
    EXPECT_EQ(Ad::instance->作成バナー一覧.keys(), (std::vector<std::string>{"フッター", "フッターアップ", "レクタングル"}));
    // Each built in that order too: its address is logged as it is built.
    std::vector<std::string> built;
    // Keeps what follows the last equals sign, which in this document is the param value, for
    // example footer.
    for (auto& line : infoLinesWith("ADWEBVIEW URL=")) built.push_back(line.substr(line.rfind('=') + 1));
    EXPECT_EQ(built, (std::vector<std::string>{"footer", "footerup", "rectangle"}));
}

// A data folder that takes no writes (here a folder stands where the preferences file should be):
// the configuration lives in memory, the start goes on, and the player is told once.
TEST_F(StartUpServerTest, AStoreThatCannotBeWrittenStillStartsAndSaysSoOnce) {
    // SetUp has already opened a working store, so it is closed before the obstacle is put in its
    // place.
    Prefs::close();
    Log::clear();
    // A folder with something in it can neither be read as a file nor simply be replaced by one.
    fs::create_directories(data.path() / "playerprefs.xml" / "inside");
    Prefs::open(data.path());
    tools::HouseServer server({fs::path(RUMOWANA_ASSETS_DIR) / "server", kKey, kIv});
    server.start();
    StartUp app(server.baseUrl());
    ASSERT_TRUE(app.runUntil([&] { return app.onTitle(); })) << "never moved on";
    ASSERT_TRUE(app.runUntil([&] { return !server.reports().empty(); })) << "the installation was not reported";
    EXPECT_TRUE(GameEnv::is設定完了());
    EXPECT_FALSE(Log::contains("GAMEENV失敗"));
    EXPECT_FALSE(Log::contains(kFailure));
    EXPECT_FALSE(Log::contains("timed sequence failed"));
    EXPECT_EQ(Prefs::getString("広告報酬ZOQ比率", "<absent>"), "100");  // in memory
    const std::string id = GameEnv::get固有ID();
    // The id in the report must be the one the app still uses, even though it could not be saved.
    EXPECT_EQ(server.reports().at(0).params.back(), (std::pair<std::string, std::string>{"u", id}));

    EXPECT_TRUE(Log::contains("is unreadable"));
    size_t said = 0;
    // Each comparison adds 1 or 0, so the sum is the number of records with this text.
    for (auto& r : Log::records()) said += r.text.find("nothing will be kept") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

// Whatever goes wrong with the configuration, the start scene stays and says so once.
TEST_F(StartUpServerTest, ABadConfigurationKeepsTheStartScene) {
    struct Case {
        const char* name;
        std::function<std::string()> serve;  // the base address to use
    };
    // These locals hide the fixture's member of the same name. They outlive the app made in each
    // pass of the loop, so a server is replaced only after its app is gone.
    std::unique_ptr<tools::HouseServer> house;
    std::unique_ptr<RawServer> raw;
    const Case cases[] = {
        {"server down",
         [&] {
             tools::HouseServer gone({fs::path(RUMOWANA_ASSETS_DIR) / "server", kKey, kIv});
             // Starting and stopping a server gives an address where nothing listens. The address
             // is read before the stop, because stopping sets the port back to 0.
             gone.start();
             const std::string url = gone.baseUrl();
             gone.stop();
             return url;
         }},
        {"empty body",
         [&] {
             raw = std::make_unique<RawServer>("");
             return raw->baseUrl();
         }},
        {"bad Base64",
         [&] {
             raw = std::make_unique<RawServer>("this is not base64 !!!");
             return raw->baseUrl();
         }},
        {"bad XML",
         [&] {
             house = std::make_unique<tools::HouseServer>(
                 tools::HouseServer::Options{documents("<config><conf name=\"adenable\" value=\"on\"/><waku name="), kKey, kIv});
             house->start();
             return house->baseUrl();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clear();
        boot::confloaded = false;
        // Both are cleared before the case sets up its own, so at most one is set afterwards. The
        // checks at the end of the loop use that to know which server to ask.
        house.reset();
        raw.reset();
        const std::string url = c.serve();
        StartUp app(url);
        ASSERT_TRUE(app.runUntil([] { return Log::contains(kFailure); })) << "no failure reported";
        app.engine.stepFrames(48);  // two seconds of frames: nothing moves
        EXPECT_TRUE(app.onStartScene());
        EXPECT_FALSE(app.onTitle());
        // Counted after the extra frames, so a message repeated on later frames would be caught.
        EXPECT_EQ(Log::count(kFailure), 1u);
        EXPECT_TRUE(Log::contains("GAMEENV失敗"));
        EXPECT_FALSE(boot::confloaded);
        EXPECT_FALSE(GameEnv::is設定完了());
        // The bad XML case has a complete adenable entry before the break, so this also shows that
        // nothing is stored from a document that fails to parse.
        EXPECT_EQ(Prefs::getString("adenable", "<absent>"), "<absent>");
        // The installation report goes out all the same.
        if (raw) {
            EXPECT_TRUE(app.runUntil([&] { return raw->installs() == 1; }));
        }
        if (house) {
            EXPECT_TRUE(app.runUntil([&] { return house->reports().size() == 1; }));
        }
    }
}

// An ad frame that fails to build breaks the success action after the configuration was marked
// loaded: the failure is reported, and the app moves on without counting the set-up complete.
TEST_F(StartUpServerTest, AFailingAdFrameIsReportedButTheAppStillMovesOn) {
    ASSERT_NO_FATAL_FAILURE(startOnTitle(R"(<config>
  <conf name="adenable" value="on"/>
  <waku name="ヒント動画" type="movie">
    <asp name="iron" rate="100"><param name="appKey" value="key"/></asp>
  </waku>
</config>)"));
    // The failure text appears although the title was reached, so here it does not mean that the
    // start was held back.
    EXPECT_TRUE(Log::has(LogLevel::Info, kFailure));
    bool described = false;
    for (auto& r : Log::records()) described = described || (r.level == LogLevel::Error && r.text.starts_with("GAMEENV失敗="));
    EXPECT_TRUE(described);
    EXPECT_TRUE(boot::confloaded);
    EXPECT_FALSE(GameEnv::is設定完了());
    // The settings were stored before the ad frame failed, and they are not rolled back.
    EXPECT_EQ(Prefs::getString("adenable"), "on");
    EXPECT_EQ(app->engine.targetFrameRate(), 24);  // set before the ads were made
    EXPECT_FALSE(GameEnv::onアプリ再開);             // never reached
}

}  // namespace
