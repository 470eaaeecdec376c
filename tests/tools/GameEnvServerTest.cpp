/*
 * Runs the environment's setup against a local HouseServer and checks how it ends, once with the
 * shipped configuration and once with a broken one. The fixture gives each test its own data
 * folder and settings, and collects the outcome in two lists: trail for the callbacks that fired,
 * frames for the waku names handed over. Each test builds a server, passes it to setUpAgainst(),
 * which steps the engine until the setup's sequences end, and then compares the lists and the
 * stored preferences with what it expects.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "tools/house_server/HouseServer.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::GameEnv;

namespace {

using testsupport::TempFolder;

// The environment set up against the house server with the configuration we ship.
class GameEnvServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        Settings::clearOverrides();
        Settings::set("cipher_key", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
        Settings::set("cipher_iv", "543210ZYXWVUTSRQPONMLKJIHGFEDCBA");
        Log::clear();
        // The hook is static and captures this fixture, so TearDown() must empty it before the
        // fixture goes away.
        GameEnv::広告設定の受け渡し = [this](const pugi::xml_document& doc) {
            for (auto n : doc.select_nodes("//waku")) frames.push_back(n.node().attribute("name").value());
        };
    }
    void TearDown() override {
        GameEnv::広告設定の受け渡し = {};
        com::zelkora::adv::SceneObject::キャッシュをする = false;
        com::zelkora::adv::SceneObject::キャッシュリセット();
        Settings::clearOverrides();
        Prefs::close();
    }
    void setUpAgainst(tools::HouseServer& server) {
        server.start();
        Settings::set("server", server.baseUrl());
        env = &engine.createScene("gameenv").createRoot("GameEnv").addComponent<GameEnv>();
        GameEnv::setup([this] { trail.push_back("complete"); }, [this] { trail.push_back("error"); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Stepping ends when the element has no running sequence, or after 20 seconds of real
        // time, so a stuck download fails the test instead of hanging it.
        while (engine.runningSequencesOf(env->element()) > 0 && std::chrono::steady_clock::now() < deadline) {
            engine.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(engine.runningSequencesOf(env->element()), 0u) << "the download never ended";
    }

    // Declared before the engine, so it is destroyed after it: the folder outlives the engine that
    // may use it.
    TempFolder data;
    Engine engine;
    GameEnv* env = nullptr;
    std::vector<std::string> trail;
    std::vector<std::string> frames;
};

TEST_F(GameEnvServerTest, TheShippedConfigurationIsStoredAndItsFramesHandedOver) {
    tools::HouseServer server;
    setUpAgainst(server);
    // Comparing the whole list also rules out a second completion or an error beside it.
    EXPECT_EQ(trail, (std::vector<std::string>{"complete"}));
    EXPECT_TRUE(GameEnv::is設定完了());

    pugi::xml_document shipped;
    ASSERT_TRUE(shipped.load_file((Paths::assetsFolder() / "server" / "c.xml").c_str()));
    std::vector<std::string> shippedFrames;
    for (auto n : shipped.select_nodes("//waku")) shippedFrames.push_back(n.node().attribute("name").value());
    EXPECT_EQ(frames, shippedFrames);
    Prefs::close();  // the settings were flushed: a restart reads them back
    Prefs::open(data.path());
    int confs = 0;
    for (auto n : shipped.select_nodes("//conf")) {
        ++confs;
        const std::string name = n.node().attribute("name").value();
        // The fallback tells a missing key from one stored with an empty value.
        EXPECT_EQ(Prefs::getString(name, "<absent>"), n.node().attribute("value").value()) << name;
    }
    // Without this, a document with no conf entries would pass the loop unchecked.
    EXPECT_GT(confs, 0);
}

TEST_F(GameEnvServerTest, AMalformedServedDocumentEndsInTheFailureAction) {
    TempFolder docs;
    // The conf element is complete and the text breaks off inside waku, so the test shows that
    // even the readable part before the break is not stored.
    std::ofstream(docs.path() / "c.xml") << "<config><conf name=\"adenable\" value=\"on\"/><waku name=";
    tools::HouseServer server({docs.path(), "", ""});
    setUpAgainst(server);
    EXPECT_EQ(trail, (std::vector<std::string>{"error"}));
    EXPECT_TRUE(Log::has(LogLevel::Error, "GAMEENV失敗"));
    EXPECT_FALSE(GameEnv::is設定完了());
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(Prefs::getString("adenable"), "");
}

}  // namespace
