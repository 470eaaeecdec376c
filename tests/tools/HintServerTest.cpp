/*
 * Runs the hint component inside an engine against a loopback server and checks what its static
 * getters return afterwards. A test starts a server, puts its base address in the settings and
 * calls fetch(), which steps the engine until hints are listed or a failure is logged. The
 * settings, the preferences and the log are process-wide, so the fixture resets them around a
 * test. The cases cover the shipped document, a repeated id, broken XML and an address where
 * nothing listens.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "shell/hint/hint.h"
#include "tools/house_server/HouseServer.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

using testsupport::TempFolder;

// A hint behaviour started in a scene, fetching its document from the loopback house server.
class HintServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        Settings::clearOverrides();
        // The server and the component both take the cipher pair from these settings, so what one
        // enciphers the other can read. The server demands 32 characters for each half.
        Settings::set("cipher_key", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
        Settings::set("cipher_iv", "543210ZYXWVUTSRQPONMLKJIHGFEDCBA");
        // A failure line left from an earlier test would make fetch() think the new download had
        // already ended.
        Log::clear();
        HttpRequest::clearIssued();
    }
    void TearDown() override {
        Settings::clearOverrides();
        Prefs::close();
    }
    // Starts the hint behaviour and steps until its download has ended one way or the other.
    void fetch() {
        h = &engine.createScene("stage").createRoot("hint").addComponent<hint>();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Success shows as a filled id list and failure only as a log line, so both have to be
        // watched.
        auto ended = [this] { return !h->ヒントリスト.empty() || Log::has("ヒントの取得でエラーが発生しました"); };
        while (!ended() && std::chrono::steady_clock::now() < deadline) {
            engine.step();
            // The request runs in real time, so the loop sleeps between frames instead of spinning
            // through them.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion returns from this helper alone, which is why the tests wrap the call
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(ended()) << "the hint download never ended";
    }

    TempFolder data;
    Engine engine;
    hint* h = nullptr;
};

TEST_F(HintServerTest, TheShippedHintsArriveEveryIdOnceWithItsThreeTexts) {
    tools::HouseServer server;
    server.start();
    Settings::set("server", server.baseUrl());
    ASSERT_NO_FATAL_FAILURE(fetch());
    // Comparing the whole list also proves that a single request went out.
    EXPECT_EQ(HttpRequest::issued(),
              std::vector<std::string>{server.baseUrl() + "tollen/h.php?os=android&version=100&aid=10046"});

    pugi::xml_document shipped;
    ASSERT_TRUE(shipped.load_file((Paths::assetsFolder() / "server" / "h.xml").c_str()));
    std::set<std::string> ids;
    std::vector<std::string> inOrder;
    for (auto n : shipped.select_nodes("//ヒント")) {
        const pugi::xml_node e = n.node();
        const std::string id = e.attribute("項目").value();
        SCOPED_TRACE(id);
        EXPECT_EQ(id.size(), 4u) << "a hint id is four digits";
        EXPECT_TRUE(ids.insert(id).second) << "the shipped document repeats an id";
        inOrder.push_back(id);
        // The expected text goes through the same formatting function as the served one, so the
        // test compares content and not the formatting rules.
        EXPECT_EQ(hint::getヒント1(id), hint::ヒント文整形(e.attribute("ヒント1").value()));
        EXPECT_EQ(hint::getヒント2(id), hint::ヒント文整形(e.attribute("ヒント2").value()));
        EXPECT_EQ(hint::getヒント3(id), hint::ヒント文整形(e.attribute("ヒント3").value()));
        EXPECT_FALSE(hint::getヒント1(id).empty());
    }
    EXPECT_GE(ids.size(), 3u);
    EXPECT_EQ(h->ヒントタイトルリスト, inOrder);
    EXPECT_FALSE(Log::has("ヒントの取得でエラーが発生しました"));
}

TEST_F(HintServerTest, AServedDocumentWithARepeatedIdLosesNoLaterHint) {
    TempFolder docs;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the server reads it.
    std::ofstream(docs.path() / "h.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<hints>
  <ヒント 場所="部屋" 項目="1001" ヒント1="最初" ヒント2="二" ヒント3="三"/>
  <ヒント 場所="部屋" 項目="1001" ヒント1="重複" ヒント2="x" ヒント3="y"/>
  <ヒント 場所="部屋" 項目="1002" ヒント1="その\n後" ヒント2="b" ヒント3="c"/>
</hints>)";
    tools::HouseServer server({docs.path(), "", ""});
    server.start();
    Settings::set("server", server.baseUrl());
    ASSERT_NO_FATAL_FAILURE(fetch());
    EXPECT_EQ(hint::getヒント1("1001"), "最初");
    // The raw literal above holds a backslash followed by an n, while this string holds a real
    // line break, so the conversion is checked too.
    EXPECT_EQ(hint::getヒント1("1002"), "その\n後");
    EXPECT_EQ(h->ヒントタイトルリスト, (std::vector<std::string>{"1001", "1002"}));
    EXPECT_TRUE(Log::has(LogLevel::Warning, "ヒントの項目が重複しています。最初のヒントを使います 項目=1001"));
}

// A malformed document is the server's fault, shown on the terminal; no server at all is not.
TEST_F(HintServerTest, AMalformedDocumentIsRefusedWithAWarning) {
    TempFolder docs;
    // The ヒント element is never closed, so the parser meets the wrong end tag.
    std::ofstream(docs.path() / "h.xml") << R"(<hints><ヒント 項目="1001" ヒント1="a"></hints>)";
    tools::HouseServer server({docs.path(), "", ""});
    server.start();
    Settings::set("server", server.baseUrl());
    ASSERT_NO_FATAL_FAILURE(fetch());
    EXPECT_TRUE(Log::has(LogLevel::Warning, "ヒントの取得でエラーが発生しました"));
    EXPECT_TRUE(Log::contains("XML parse error"));
    EXPECT_EQ(hint::getヒント1("1001"), "ヒントの取得で問題が発生しています。\n再起動をお願いします。");
}

TEST_F(HintServerTest, NoServerLeavesEveryHintOnTheRestartText) {
    int port = 0;
    {
        tools::HouseServer gone;
        // Starting a server and letting it go yields a port number that was free a moment ago.
        port = gone.start();
    }  // stopped: nothing listens there any more
    Settings::set("server", "http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_NO_FATAL_FAILURE(fetch());
    EXPECT_TRUE(Log::has(LogLevel::Info, "ヒントの取得でエラーが発生しました"));
    EXPECT_FALSE(Log::has(LogLevel::Warning, "ヒントの取得でエラーが発生しました"));
    EXPECT_EQ(hint::getヒント1("9001"), "ヒントの取得で問題が発生しています。\n再起動をお願いします。");
}

}  // namespace
