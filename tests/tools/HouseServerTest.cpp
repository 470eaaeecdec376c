/*
 * Checks the house server from a client's side, then the documents it ships, and finally the two
 * together with the game's own loader. Fixture tests work on a temporary folder with a random
 * cipher pair, so a reply can be read only with the pair given to that server. Requests finish on
 * other threads, so fetch() polls for the end before a test looks at a reply. The shipped
 * documents are parsed straight from the assets folder and compared with complete expected lists.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <pugixml.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "framework/net/Crypt.h"
#include "framework/net/Util.h"
#include "framework/net/XmlLoader.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "tools/house_server/HouseServer.h"

namespace fs = std::filesystem;
using com::zelkora::Crypt;
using com::zelkora::Util;
using com::zelkora::XmlLoader;
using platform::HttpRequest;
using tools::HouseReport;
using tools::HouseServer;
using namespace std::chrono_literals;

namespace {

const fs::path kShipped = fs::path(RUMOWANA_ASSETS_DIR) / "server";

// Gives one half of the cipher pair: 32 characters, the length start() insists on, drawn from 26
// letters and 10 digits.
std::string randomHalf(std::mt19937& g) {
    std::string s;
    for (int i = 0; i < 32; ++i) s += "abcdefghijklmnopqrstuvwxyz0123456789"[g() % 36];
    return s;
}

// Polls up to 5000 times with a sleep of 1 ms, so it gives up after roughly five seconds or a
// little more. The request is returned even when it has not finished, so a caller that cares must
// check done().
std::shared_ptr<HttpRequest> fetch(const std::string& url) {
    auto r = HttpRequest::get(url);
    for (int i = 0; i < 5000 && !r->done(); ++i) std::this_thread::sleep_for(1ms);
    return r;
}

class HouseServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 g(std::random_device{}());
        key = randomHalf(g);
        iv = randomHalf(g);
        std::string pattern = (fs::temp_directory_path() / "rumowana-house-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer, and the
        // folder may be taken from the pattern only after this call.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        write("c.xml", "<config><conf name=\"adenable\" value=\"on\"/></config>\n");
        write("h.xml", "<hints/>\n");
    }
    void TearDown() override {
        std::error_code ec;
        // With the error code overload a failed clean-up does not throw out of TearDown.
        fs::remove_all(folder, ec);
    }
    void write(const char* name, const std::string& text) {
        // Binary mode keeps the bytes identical for the later comparison, and the temporary stream
        // closes the file before the next request can read it.
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << text;
    }
    HouseServer::Options options() const { return {folder, key, iv}; }

    std::string key, iv;
    fs::path folder;
};

TEST_F(HouseServerTest, ServesTheDocumentsEncipheredAndReadsThemAtEveryRequest) {
    HouseServer server(options());
    const int port = server.start();
    ASSERT_GT(port, 0);
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(port) + "/");
    struct Case {
        const char* path;
        const char* file;
    };
    // The h.xml document is asked for with and without a query, since the routes match on the path
    // alone.
    for (Case c : {Case{"tollen/c.php?os=android&version=100&aid=10046", "c.xml"}, Case{"tollen/h.php", "h.xml"},
                   Case{"tollen/h.php?lang=ja", "h.xml"}}) {
        auto r = fetch(server.baseUrl() + c.path);
        ASSERT_TRUE(r->done()) << c.path;
        EXPECT_EQ(r->status(), 200) << c.path;
        EXPECT_EQ(Crypt::decrypt(r->body(), key, iv), *platform::readFile(folder / c.file)) << c.path;
    }
    // The server is still running here, so seeing the new value proves that nothing was kept from
    // the earlier reply.
    write("c.xml", "<config><conf name=\"adenable\" value=\"off\"/></config>\n");
    auto edited = fetch(server.baseUrl() + "tollen/c.php");
    EXPECT_EQ(Crypt::decrypt(edited->body(), key, iv), "<config><conf name=\"adenable\" value=\"off\"/></config>\n");

    fs::remove(folder / "h.xml");
    // A document that is gone is a server error, not an unknown path, hence 500 and not 404.
    auto missing = fetch(server.baseUrl() + "tollen/h.php");
    EXPECT_EQ(missing->status(), 500);
}

TEST_F(HouseServerTest, RecordsReportsInOrderWithTheirParameters) {
    HouseServer server(options());
    std::mutex seenMutex;
    std::vector<std::string> seen;
    // The sink is called on a server thread, so the vector it fills needs its own lock.
    server.setReportSink([&](const HouseReport& r) {
        std::lock_guard lock(seenMutex);
        seen.push_back(r.line());
    });
    server.start();
    auto first = fetch(server.baseUrl() + "tollen/i.php?os=android&version=100&aid=10046&u=ab12");
    // Exercises a name outside ASCII, a space inside a value and a parameter without an equals
    // sign. The last one must come out with an empty value.
    auto second = fetch(server.baseUrl() + "tollen/stage.php?stage=3&名前=あ い&flag");
    auto bare = fetch(server.baseUrl() + "tollen/stage.php");
    for (auto& r : {first, second, bare}) {
        EXPECT_EQ(r->status(), 200);
        EXPECT_EQ(r->body(), "ok");
    }
    // A report is stored before its reply is sent, so once the three fetches have returned the
    // list is complete. Their order is fixed because each fetch waits for its reply before the
    // next begins.
    auto reports = server.reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].path, "/tollen/i.php");
    EXPECT_EQ(reports[0].params, (std::vector<std::pair<std::string, std::string>>{
                                     {"os", "android"}, {"version", "100"}, {"aid", "10046"}, {"u", "ab12"}}));
    EXPECT_EQ(reports[1].path, "/tollen/stage.php");
    EXPECT_EQ(reports[1].params,
              (std::vector<std::pair<std::string, std::string>>{{"stage", "3"}, {"名前", "あ い"}, {"flag", ""}}));
    // The line keeps the query as it was sent, still percent-encoded, while params holds the
    // decoded text. For example 名 travels as %E5%90%8D, and flag gets no equals sign added.
    EXPECT_EQ(reports[1].line(), "/tollen/stage.php?stage=3&%E5%90%8D%E5%89%8D=%E3%81%82%20%E3%81%84&flag");
    EXPECT_EQ(reports[2].line(), "/tollen/stage.php");
    EXPECT_TRUE(reports[2].params.empty());
    {
        std::lock_guard lock(seenMutex);
        EXPECT_EQ(seen, (std::vector<std::string>{reports[0].line(), reports[1].line(), reports[2].line()}));
    }
    server.clearReports();
    EXPECT_TRUE(server.reports().empty());
}

TEST_F(HouseServerTest, ReportsArrivingTogetherAreAllKept) {
    HouseServer server(options());
    server.start();
    std::vector<std::shared_ptr<HttpRequest>> requests;
    // The 24 requests are launched before the first wait, so their handlers can overlap.
    for (int i = 0; i < 24; ++i) requests.push_back(HttpRequest::get(server.baseUrl() + "tollen/i.php?n=" + std::to_string(i)));
    for (auto& r : requests)
        for (int i = 0; i < 5000 && !r->done(); ++i) std::this_thread::sleep_for(1ms);
    std::set<std::string> numbers;
    // The set merges equal numbers, so a size of 24 means that no value of n from 0 to 23 was
    // lost.
    for (auto& r : server.reports()) numbers.insert(r.params.at(0).second);
    EXPECT_EQ(numbers.size(), 24u);
}

TEST_F(HouseServerTest, UnknownPathsAreNotFound) {
    HouseServer server(options());
    server.start();
    // These cover the root, a bare folder, an unknown name, a known name outside the folder and a
    // known route with something after it.
    for (const char* path : {"", "tollen/", "tollen/x.php", "c.php", "tollen/c.php/more"}) {
        auto r = fetch(server.baseUrl() + path);
        EXPECT_EQ(r->status(), 404) << path;
    }
    EXPECT_TRUE(server.reports().empty());
}

TEST_F(HouseServerTest, StartsOnlyWithAWholePairAndStopsCleanly) {
    // In the first pair the empty key falls back to the setting, which is made empty below, so its
    // length is 0. In the second the key is good but the other half has 5 characters. Both must be
    // refused.
    for (auto [k, v] : {std::pair<std::string, std::string>{"", iv}, {key, "short"}}) {
        for (const char* var : {"RUMOWANA_CIPHER_KEY", "RUMOWANA_CIPHER_IV"}) ASSERT_EQ(std::getenv(var), nullptr);
        platform::Settings::clearOverrides();
        platform::Settings::set("cipher_key", "");
        HouseServer server({folder, k, v});
        EXPECT_THROW(server.start(), std::runtime_error);
        // The check on the pair comes before the server is stored, so a refused start leaves the
        // object stopped.
        EXPECT_FALSE(server.running());
    }
    platform::Settings::clearOverrides();

    HouseServer server(options());
    const int port = server.start();
    // The second start must throw without harming the running server, which is then stopped
    // normally.
    EXPECT_THROW(server.start(), std::logic_error);
    server.stop();
    // Stopping twice is allowed: the second call finds no server and returns at once.
    server.stop();
    EXPECT_FALSE(server.running());
    // Status 0 stands for a request that got no HTTP reply at all.
    EXPECT_EQ(fetch("http://127.0.0.1:" + std::to_string(port) + "/tollen/c.php")->status(), 0);
    const int again = server.start(port);  // the port is free again
    EXPECT_EQ(again, port);
    EXPECT_EQ(fetch(server.baseUrl() + "tollen/i.php")->body(), "ok");
}

TEST(ShippedServerDocumentsTest, TheConfigurationCarriesEverySettingAndFrame) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kShipped / "c.xml").c_str())) << kShipped / "c.xml";
    std::map<std::string, std::string> confs;
    // The path matches conf elements at whatever depth below the root. A repeated name would
    // overwrite the earlier value in the map.
    for (auto& n : doc.select_nodes("/*//conf")) confs[n.node().attribute("name").value()] = n.node().attribute("value").value();
    // The comparison is exact, so a setting added to the shipped document must be added here as
    // well.
    EXPECT_EQ(confs, (std::map<std::string, std::string>{
                         {"adenable", "off"},
                         {"広告とボタンの余白", "0"},
                         {"ジョイント待ち", "1"},
                         {"レビューURL", "https://example.com/review"},
                         {"バグ報告アドレス", "bugs@example.com"},
                         {"広告報酬ZOQ比率", "100"},
                         {"自社広告表示", "no"},
                     }));
    std::set<std::string> frames;
    for (auto& n : doc.select_nodes("/*//waku")) frames.insert(n.node().attribute("name").value());
    EXPECT_EQ(frames, (std::set<std::string>{"フッター", "フッターアップ", "レクタングル", "起動後インターステシャル",
                                             "ヒント動画", "インセンティブ広告"}));
    // A served name that counted as a game preference would fail here.
    for (auto& c : confs) EXPECT_FALSE(XmlLoader::isGamePreference(c.first)) << c.first;
}

TEST(ShippedServerDocumentsTest, TheHintDocumentHasTheRoomsStepsAndTheTestHints) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kShipped / "h.xml").c_str())) << kShipped / "h.xml";
    std::vector<std::string> ids;
    // Only direct children of the root are matched, so a hint nested deeper would be missing from
    // the list.
    for (auto& n : doc.select_nodes("/*/ヒント")) {
        ids.push_back(n.node().attribute("項目").value());  // 項目 carries the hint id
        // pugixml gives an empty string for an absent attribute, so this catches both a missing
        // text and an empty one.
        for (const char* a : {"場所", "項目", "ヒント1", "ヒント2", "ヒント3"})
            EXPECT_STRNE(n.node().attribute(a).value(), "") << ids.back() << " " << a;
    }
    std::vector<std::string> expected;
    for (int step = 1; step <= 21; ++step) expected.push_back(std::to_string(1000 + step));  // st0: 1001 .. 1021
    for (int step = 1; step <= 9; ++step) expected.push_back(std::to_string(2000 + step));   // st1: 2001 .. 2009
    for (int step = 1; step <= 12; ++step) expected.push_back(std::to_string(3000 + step));  // st2: 3001 .. 3012
    for (int step = 1; step <= 7; ++step) expected.push_back(std::to_string(4000 + step));   // st3: 4001 .. 4007
    for (int step = 1; step <= 7; ++step) expected.push_back(std::to_string(5000 + step));   // st4: 5001 .. 5007
    for (int step = 1; step <= 5; ++step) expected.push_back(std::to_string(6000 + step));   // st5: 6001 .. 6005
    for (int step = 1; step <= 7; ++step) expected.push_back(std::to_string(9000 + step));  // the skeleton's
    // The vectors are compared in order, so the 68 ids must stand in the document in exactly this
    // sequence, without repeats.
    EXPECT_EQ(ids, expected);
}

// The whole way: template, request, decipher, parse, store — as the start-up does it.
TEST_F(HouseServerTest, TheGameLoadsTheShippedConfigurationFromIt) {
    for (const char* var : {"RUMOWANA_CIPHER_KEY", "RUMOWANA_CIPHER_IV"}) ASSERT_EQ(std::getenv(var), nullptr);
    platform::Settings::set("cipher_key", key);
    platform::Settings::set("cipher_iv", iv);
    HouseServer server({kShipped, "", ""});  // the pair comes from the settings
    server.start();
    platform::Settings::set("server", server.baseUrl());
    platform::Prefs::open(folder);

    platform::Engine engine;
    auto& env = engine.createScene("gameenv").createRoot("GameEnv");
    auto& loader = env.addComponent<XmlLoader>();
    // Names between # signs are placeholders. After replacement the address ends in
    // tollen/c.php?os=android&version=100&aid=10046.
    const std::string url = Util::replaceUrl(platform::Settings::get("server") + "tollen/c.php?os=#OS#&version=#バージョン#&aid=#aid#",
                                             {{"OS", "android"}, {"バージョン", "100"}, {"aid", "10046"}});
    bool stored = false, failed = false;
    // The callbacks capture local variables by reference, so the sequence has to end within this
    // test, which the loop below sees to.
    auto h = env.getComponent<XmlLoader>()->startSequence(loader.LoadingXml(
        url,
        [&](pugi::xml_document& d) {
            XmlLoader::saveVarsToPrefsFromXmlLoader(d);
            stored = true;
        },
        [&] { failed = true; }));
    for (int i = 0; i < 5000 && !h.done(); ++i) {
        // The sequence moves on with engine frames while the download needs real time, so the loop
        // supplies both.
        engine.step();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(h.done());
    EXPECT_TRUE(stored);
    EXPECT_FALSE(failed);
    // Closing and reopening makes the reads below come from the folder and not from values left in
    // memory.
    platform::Prefs::close();
    platform::Prefs::open(folder);
    EXPECT_EQ(platform::Prefs::getString("adenable"), "off");
    EXPECT_EQ(platform::Prefs::getString("レビューURL"), "https://example.com/review");
    // The query returns the frame's own name, so a match shows that the loader still holds the
    // parsed document after the callback.
    EXPECT_EQ(loader.getString("/*/waku[@name='ヒント動画']/@name"), "ヒント動画");
    platform::Prefs::close();
    platform::Settings::clearOverrides();
}

}  // namespace
