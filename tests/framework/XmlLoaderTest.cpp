/*
 * Checks how an encrypted configuration is downloaded, deciphered, parsed and stored, using
 * servers on loopback, real HTTP worker threads and an engine whose frames the tests step by hand.
 * A typical fixture test encrypts a text with the fixture's random pair, serves it, starts a
 * loader's sequence, steps frames until the sequence ends, then compares callback counts, log
 * records and stored preferences. Settings, preferences and log are reached through static calls,
 * so the fixture's setup has to install the pair, open a fresh folder and empty the log before a
 * load. Tests of the pure text functions need none of this and run without the fixture.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "framework/net/Crypt.h"
#include "framework/net/Report.h"
#include "framework/net/Secret.h"
#include "framework/net/Util.h"
#include "framework/net/XmlLoader.h"
#include "platform/Base64.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/RawServer.h"

namespace fs = std::filesystem;
using com::zelkora::Crypt;
using com::zelkora::Util;
using com::zelkora::XmlLoader;
using namespace platform;
using namespace std::chrono_literals;

namespace {

// Draws 32 characters from the 62 letters and digits of the alphabet. The result is random, so
// finding it in the log later can only mean that the key or IV itself was written there.
std::string randomPairHalf(std::mt19937& g) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    for (int i = 0; i < 32; ++i) s += kAlphabet[g() % 62];
    return s;
}

// Fixed replies by path, on loopback.
class ReplyServer {
public:
    // A status and a body as they go on the wire; callers encrypt the body themselves where a
    // readable document is wanted.
    struct Reply {
        int status;
        std::string body;
    };
    // The map is const after construction, so the server's threads read it without a lock. The
    // constructor returns only once the server runs: url() then has a real port, and stop() in the
    // destructor has a running server to end.
    explicit ReplyServer(std::map<std::string, Reply> replies) : replies_(std::move(replies)) {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            // A path without an entry gets 404, so a mistyped test address shows up as an HTTP
            // error instead of a hang.
            auto it = replies_.find(req.path);
            if (it == replies_.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.status;
            res.set_content(it->second.body, "text/plain");
        });
        // The system picks a free port, which lets several servers and parallel test runs coexist.
        // Binding happens before the thread starts, so the port is known on the constructing
        // thread.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    // Stop comes first, because the thread sits in the listen call until then and join would wait
    // for ever. The join in turn must finish before the members are destroyed, since the thread
    // uses server_ and its handler uses replies_.
    ~ReplyServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    const std::map<std::string, Reply> replies_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

using testsupport::closedPort;

// Holds an attribute, non-ASCII text and a number, so one document serves the attribute, string
// and count lookups and shows that UTF-8 survives the round trip.
const std::string kDocument =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<config><conf name=\"adenable\" value=\"on\"/><title>ルモワナ</title><count>12</count></config>\n";

// Shared state and helpers for tests that run a sequence. Each test gets its own engine, key pair
// and preferences folder.
class XmlLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"RUMOWANA_CIPHER_KEY", "RUMOWANA_CIPHER_IV"}) {
            // Only a variable that was set is remembered, so TearDown restores its value and
            // leaves one that was absent absent. The copy into a string is needed because the
            // pointer from getenv may not survive unsetenv.
            if (const char* old = std::getenv(v)) saved.emplace_back(v, old);
            unsetenv(v);
        }
        std::mt19937 g(std::random_device{}());
        // A new pair for each test, put in the settings under the names the loader's deciphering
        // relies on. The tests encrypt with the same two strings, so a reply can be read back only
        // if both sides agree.
        key = randomPairHalf(g);
        iv = randomPairHalf(g);
        Settings::clearOverrides();
        Settings::set("cipher_key", key);
        Settings::set("cipher_iv", iv);
        std::string pattern = (fs::temp_directory_path() / "rumowana-xml-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, hence the writable string and the copy
        // to folder only afterwards.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        Prefs::open(folder);
        Log::clear();
    }
    void TearDown() override {
        // Preferences are closed before their folder is removed, so nothing is still open in it or
        // written to it later.
        Prefs::close();
        Settings::clearOverrides();
        for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing out of the teardown.
        fs::remove_all(folder, ec);
    }

    // The HTTP worker runs in real time: frames go on with a short sleep, within a bound.
    bool runUntilDone(const SequenceHandle& h) {
        // At least 5000 sleeps of 1 ms, so a stuck sequence gives false after some five seconds
        // rather than hanging the run. done() is tested before each step: no frame is added after
        // the end, which the frame comparison in the good-reply test depends on.
        for (int i = 0; i < 5000 && !h.done(); ++i) {
            engine.step();
            std::this_thread::sleep_for(1ms);
        }
        return h.done();
    }

    // Counts both callbacks and keeps the frame of the latest one. The callbacks hold it by
    // reference, so it has to outlive the sequence; callers therefore run the sequence to its end
    // in the same scope.
    struct Outcome {
        int completes = 0, errors = 0;
        uint64_t callbackFrame = 0;
    };
    SequenceHandle load(XmlLoader& loader, const std::string& url, Outcome& out, bool throwInComplete = false) {
        return owner.getComponent<Component>()->startSequence(loader.LoadingXml(
            url,
            [&out, throwInComplete, this](pugi::xml_document&) {
                // Counted before the throw, so a handler that breaks still shows as one
                // completion, and the error callback that follows adds one error.
                ++out.completes;
                out.callbackFrame = engine.frameCount();
                if (throwInComplete) throw std::runtime_error("handler broke");
            },
            [&out, this] {
                ++out.errors;
                out.callbackFrame = engine.frameCount();
            }));
    }

    // Declared before owner, whose initialiser already calls the engine; members are initialised
    // in this order.
    Engine engine;
    Element& owner = engine.createScene("s").createRoot("GameEnv");
    std::string key, iv;
    fs::path folder;
    std::vector<std::pair<std::string, std::string>> saved;
};

// One loader per kind of reply, each run to its end. The case with a throwing handler is the one
// where both counts are 1: onComplete was entered and failed, then onError ran. Its document
// counts as parsed all the same, since the parse came before the handler.
TEST_F(XmlLoaderTest, EveryKindOfReplyEndsInExactlyOneCallback) {
    // Cut inside a start tag. The text has 13 bytes, so the expected offset 12 is its last
    // character.
    const std::string notXml = "<config><conf";
    // Each path stops the loader at a different stage. For instance, 20 bytes are valid Base64
    // once encoded but no multiple of the 32-byte block, so that reply passes decoding and fails
    // in deciphering.
    ReplyServer server({
        {"/valid", {200, Crypt::encrypt(kDocument, key, iv)}},
        {"/empty", {200, ""}},
        {"/not-base64", {200, "<config/>"}},
        {"/bad-length", {200, base64Encode(std::string(20, 'x'))}},
        {"/not-xml", {200, Crypt::encrypt(notXml, key, iv)}},
        {"/handler", {200, Crypt::encrypt(kDocument, key, iv)}},
        {"/http-error", {500, ""}},
    });
    const std::string down = "http://127.0.0.1:" + std::to_string(closedPort()) + "/tollen/c.php";
    const std::string noDocument = "XML parse error: No document element found at offset 0";
    struct Case {
        std::string url;
        bool throwInComplete;
        int completes, errors;
        // Expected value of the loader's own flag, which must stay false unless a whole document
        // was accepted.
        bool parsed;
        LogLevel level;
        std::string log;  // the log that tells what happened
    };
    const Case cases[] = {
        {server.url("/valid"), false, 1, 0, true, LogLevel::Info, server.url("/valid") + kDocument},
        {server.url("/empty"), false, 0, 1, false, LogLevel::Info, server.url("/empty") + noDocument},
        {server.url("/not-base64"), false, 0, 1, false, LogLevel::Error,
         server.url("/not-base64") + " の応答を復号できません: the text is not Base64"},
        {server.url("/bad-length"), false, 0, 1, false, LogLevel::Error,
         server.url("/bad-length") + " の応答を復号できません: 20 bytes are not a whole number of 32-byte blocks"},
        {server.url("/not-xml"), false, 0, 1, false, LogLevel::Info,
         server.url("/not-xml") + notXml + "XML parse error: Error parsing start element tag at offset 12"},
        {server.url("/handler"), true, 1, 1, true, LogLevel::Info, server.url("/handler") + kDocument + "handler broke"},
        {server.url("/http-error"), false, 0, 1, false, LogLevel::Warning,
         "http: " + server.url("/http-error") + ": HTTP status 500"},
        // No reply at all: nothing to decipher or parse.
        {down, false, 0, 1, false, LogLevel::Info, "cannt load confstring"},
    };
    for (const Case& c : cases) {
        Log::clear();
        auto& loader = owner.addComponent<XmlLoader>();
        Outcome out;
        auto h = load(loader, c.url, out, c.throwInComplete);
        // Fatal, because the callbacks still refer to out: going on with an unfinished sequence
        // would judge counts that can still change.
        ASSERT_TRUE(runUntilDone(h)) << c.url << ": the start-up would hang";
        EXPECT_EQ(out.completes, c.completes) << c.url;
        EXPECT_EQ(out.errors, c.errors) << c.url;
        EXPECT_EQ(loader.読込済, c.parsed) << c.url;
        EXPECT_TRUE(Log::has(c.level, c.log)) << c.url << " lacks: " << c.log;
        EXPECT_TRUE(Log::has(LogLevel::Info, c.url)) << c.url;
        // An exception from the handler has to be caught inside the loading sequence; if it
        // escaped, the engine would report the sequence itself as failed.
        EXPECT_FALSE(Log::contains("timed sequence failed")) << c.url;
        // This message belongs to a missing reply only. An HTTP 500 is a reply, so it must not
        // produce it.
        EXPECT_EQ(Log::has(LogLevel::Info, "cannt load confstring"), c.url == down) << c.url;
        // The empty document message may appear for the empty reply alone; elsewhere it would hide
        // the real cause.
        EXPECT_EQ(Log::has(LogLevel::Info, c.url + noDocument), c.log == c.url + noDocument) << c.url;
        EXPECT_FALSE(Log::contains(key)) << "the key was logged";
        EXPECT_FALSE(Log::contains(iv)) << "the IV was logged";
    }
}

// Covers failures below the deciphering. Each must be told exactly once as a warning with its
// cause, and the later stages must not run on what little arrived.
TEST_F(XmlLoaderTest, AFailedRequestEndsInOnErrorWithItsRealCause) {
    using testsupport::RawServer;
    Settings::set("http_timeout", "1.5");  // room for a busy machine
    // Lies between the replies: the 1300-byte body has to exceed it, while the others have to stay
    // below it to fail for their own reasons.
    Settings::set("http_reply_limit", "1000");
    const std::string body = Crypt::encrypt(kDocument, key, iv);
    RawServer::Answer drip{{0ms, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"}};
    // Twenty single bytes, 150 ms apart, take 3 s against a limit of 1.5 s. No single pause comes
    // near the limit, so only a deadline over the whole reply can stop this one; a timeout
    // restarted at each read would not.
    for (char c : body.substr(0, 20)) drip.push_back({150ms, std::string(1, c)});  // 3 s
    RawServer server({
        {"/drip", drip},
        {"/cut", RawServer::reply(200, "Content-Length: 180\r\n", body.substr(0, 64))},
        {"/large", RawServer::reply(200, "", std::string(1300, 'A'))},  // no length: read to the close
        {"/error", RawServer::reply(500, "Content-Length: " + std::to_string(body.size()) + "\r\n", body)},
    });
    struct Case {
        std::string url, cause;
    };
    const Case cases[] = {
        {server.url("/drip"), "timeout: no whole reply within 1.5 s"},
        {server.url("/cut"), "connection closed mid-body after 64 bytes of 180 bytes"},
        {server.url("/large"), "reply larger than the limit of 1000 bytes"},
        {server.url("/error"), "HTTP status 500"},  // even with a good document in it
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/c.php", "no reply: cannot connect"},
    };
    for (const Case& c : cases) {
        Log::clear();
        auto& loader = owner.addComponent<XmlLoader>();
        Outcome out;
        auto h = load(loader, c.url, out);
        ASSERT_TRUE(runUntilDone(h)) << c.url;
        EXPECT_EQ(out.completes, 0) << c.url;
        EXPECT_EQ(out.errors, 1) << c.url;
        EXPECT_FALSE(loader.読込済) << c.url;
        // Once, with its cause.
        EXPECT_TRUE(Log::has(LogLevel::Warning, "http: " + c.url + ": " + c.cause)) << c.url;
        // Counts the cause over records of all levels, so a second report at another level or by
        // another layer also fails the test.
        size_t told = 0;
        for (const auto& r : Log::records()) told += r.text.find(c.cause) != std::string::npos;
        EXPECT_EQ(told, 1u) << c.url;
        // These come from parsing and deciphering. Seeing one would mean that a failed request was
        // passed on and blamed on the document.
        for (const char* misleading : {"No document element found", "not Base64", "の応答を復号できません"})
            EXPECT_FALSE(Log::contains(misleading)) << c.url << " logs " << misleading;
    }
}

// Log records may hold only the head of a long text and no full key, whether the document parses
// or not.
TEST_F(XmlLoaderTest, ALongReplyIsLoggedOnlyByItsHeadAndKeysAreMasked) {
    // Two keys in both attribute orders and both quote styles, plus an id that has to stay
    // readable. They stand before the long filler, so they fall within the logged head and the
    // masked forms can be looked for.
    const std::string keys =
        "<waku name='w'><asp name='nend' rate='50'><param name=\"apikey\" value=\"secret-nend-key-0001\"/>"
        "<param name='spotid' value='3172'/></asp><asp name='iron' rate='50'>"
        "<param value='secret-iron-key-0002' name='appKey'/></asp></waku>";
    const std::string longDocument = "<config>" + keys + "<t>" + std::string(6000, 'x') + "</t></config>";
    // Ends inside a tag, so this document fails to parse; the text logged with the error needs
    // masking just as much.
    const std::string brokenDocument = "<config>" + keys + "<conf";
    ReplyServer server({
        {"/long", {200, Crypt::encrypt(longDocument, key, iv)}},
        {"/broken", {200, Crypt::encrypt(brokenDocument, key, iv)}},
    });
    for (const char* path : {"/long", "/broken"}) {
        Log::clear();
        auto& loader = owner.addComponent<XmlLoader>();
        Outcome out;
        auto h = load(loader, server.url(path), out);
        ASSERT_TRUE(runUntilDone(h)) << path;
        // The long document completes and the broken one errs, so the sum is checked, not either
        // count.
        EXPECT_EQ(out.completes + out.errors, 1) << path;
        for (auto& r : Log::records()) {
            // A record may carry the address and the head of the text; the further 200 bytes leave
            // room for the words around them.
            EXPECT_LE(r.text.size(), server.url(path).size() + platform::kLogHead + 200) << path << ": " << r.text;
            EXPECT_EQ(r.text.find("secret-"), std::string::npos) << path << " logs a key: " << r.text;
        }
        EXPECT_TRUE(Log::contains("<param name=\"apikey\" value=\"****0001\"/>")) << path;
        EXPECT_TRUE(Log::contains("<param value='****0002' name='appKey'/>")) << path;
        EXPECT_TRUE(Log::contains("<param name='spotid' value='3172'/>")) << path;
        // The note on the full size marks a shortened record, so it must appear for the long
        // document and be missing for the short one.
        EXPECT_EQ(Log::contains("bytes in all)"), std::string(path) == "/long") << path;
    }
}

// The caller's sequence outlives the loader it waits for. It must notice that, call onError once
// and end, without touching the destroyed loader.
TEST_F(XmlLoaderTest, ALoaderDestroyedDuringItsDownloadEndsTheCallersWait) {
    using testsupport::RawServer;
    RawServer server({{"/slow", {{400ms, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}}}});
    // The loader sits on an element of another scene, while the sequence runs on owner. Destroying
    // the holder therefore removes the loader but leaves the wait going.
    Element& holder = engine.createScene("loaders").createRoot("loader");
    auto& loader = holder.addComponent<XmlLoader>();
    Outcome out;
    auto h = engine.start(owner, loader.LoadingXml(
                                     server.url("/slow"), [&out](pugi::xml_document&) { ++out.completes; },
                                     [&out] { ++out.errors; }));
    // One frame gets the sequence under way. The reply comes after 400 ms, so the destruction on
    // the next line falls inside the download.
    engine.step();
    engine.destroy(holder);
    ASSERT_TRUE(runUntilDone(h));
    EXPECT_EQ(out.completes, 0);
    EXPECT_EQ(out.errors, 1);
    EXPECT_TRUE(Log::has(LogLevel::Warning, server.url("/slow") + " の読込中にローダーが消えました"));
}

// pugixml alone takes each of these, and a configuration with a second root stored its entries.
TEST_F(XmlLoaderTest, AReplyThatIsNotWellFormedXmlStoresNothingAndEndsInOnError) {
    const std::pair<const char*, const char*> cases[] = {
        {"/two-roots", "<config><conf name='a' value='1'/></config><config><conf name='adenable' value='on'/></config>"},
        {"/attribute-twice", "<config><conf name='adenable' value='on' value='off'/></config>"},
        {"/undefined-entity", "<config><conf name='adenable' value='&on;'/></config>"},
        {"/text-after-root", "<config><conf name='adenable' value='on'/></config>trailing"},
    };
    std::map<std::string, ReplyServer::Reply> replies;
    for (auto& [path, document] : cases) replies[path] = {200, Crypt::encrypt(document, key, iv)};
    ReplyServer server(replies);
    for (auto& [path, document] : cases) {
        SCOPED_TRACE(path);
        Log::clear();
        auto& loader = owner.addComponent<XmlLoader>();
        int completes = 0, errors = 0;
        auto h = owner.getComponent<Component>()->startSequence(loader.LoadingXml(
            server.url(path),
            [&](pugi::xml_document& doc) {
                ++completes;
                // Stores as a real caller would. It must not be reached here; if it were, the
                // hasKey checks below would find "adenable" or "a".
                XmlLoader::saveVarsToPrefsFromXmlLoader(doc);
            },
            [&] { ++errors; }));
        ASSERT_TRUE(runUntilDone(h));
        EXPECT_EQ(completes, 0);
        EXPECT_EQ(errors, 1);
        EXPECT_FALSE(loader.読込済);
        EXPECT_FALSE(Prefs::hasKey("adenable"));
        EXPECT_FALSE(Prefs::hasKey("a"));
        // Compared by its start, since the detail after the last colon differs between the four
        // faults.
        const std::string logStart = server.url(path) + document + "XML parse error: not well-formed XML: ";
        bool logged = false;
        for (auto& r : Log::records()) logged = logged || (r.level == LogLevel::Info && r.text.starts_with(logStart));
        EXPECT_TRUE(logged) << "no log of the fault";
    }
}

TEST_F(XmlLoaderTest, AGoodReplyLogsEachStepInOrderAndEndsAFrameAfterTheCallback) {
    const std::string body = Crypt::encrypt(kDocument, key, iv);
    ReplyServer server({{"/tollen/c.php", {200, body}}});
    const std::string url = server.url("/tollen/c.php");
    auto& loader = owner.addComponent<XmlLoader>();
    Outcome out;
    auto h = load(loader, url, out);
    ASSERT_TRUE(runUntilDone(h));
    ASSERT_EQ(out.completes, 1);
    // The sequence takes one more frame after onComplete. With the callback in frame n, the loop
    // above stops at n + 1.
    EXPECT_EQ(engine.frameCount(), out.callbackFrame + 1);

    std::vector<std::string> infos;
    for (auto& r : Log::records())
        if (r.level == LogLevel::Info) infos.push_back(r.text);
    // URL, URL + body, the body again (the decipher logs its input), URL + plaintext.
    EXPECT_EQ(infos, (std::vector<std::string>{url, url + body, body, url + kDocument}));

    EXPECT_EQ(loader.getString("/config/conf[@name='adenable']/@value"), "on");
    EXPECT_EQ(loader.getString("//title"), "ルモワナ");
    // getInt hands back text too, so it is compared with "12" and not with a number.
    EXPECT_EQ(loader.getInt("/config/count"), "12");
    // A valid expression that matches nothing throws, and so does the malformed one below; neither
    // gives an empty string.
    EXPECT_THROW(loader.getString("//nothing"), std::runtime_error);
    EXPECT_THROW(loader.getString("]["), std::exception);
}

// Both documents use the same element name with different text, so a document or download shared
// between loaders would make one of the two lookups wrong.
TEST_F(XmlLoaderTest, TwoLoadersRunAtOnceEachWithItsOwnDocument) {
    ReplyServer server({
        {"/tollen/c.php", {200, Crypt::encrypt("<config><n>c</n></config>", key, iv)}},
        {"/tollen/h.php", {200, Crypt::encrypt("<hints><n>h</n></hints>", key, iv)}},
    });
    auto& conf = owner.addComponent<XmlLoader>();
    auto& hints = owner.addComponent<XmlLoader>();
    Outcome a, b;
    auto ha = load(conf, server.url("/tollen/c.php"), a);
    auto hb = load(hints, server.url("/tollen/h.php"), b);
    ASSERT_TRUE(runUntilDone(ha));
    // The second sequence advanced during the first wait, as a step drives the whole engine; if it
    // has already ended, this returns at once.
    ASSERT_TRUE(runUntilDone(hb));
    EXPECT_EQ(a.completes + b.completes, 2);
    EXPECT_EQ(conf.getString("//n"), "c");
    EXPECT_EQ(hints.getString("//n"), "h");
}

// Entries are found at any depth, a repeated name takes its last value, and an entry without a
// value is stored as an empty string. Names the game keeps for itself are skipped with a warning,
// whether or not they exist yet.
TEST_F(XmlLoaderTest, ConfEntriesAreStoredAndFlushedButNeverTheGamesOwnState) {
    Prefs::setString("uuid", "9b1deb4d3b7d4bad9bdd2b0d7b3dcb6d");
    // Absent from the document below, so it shows that storing adds to the preferences and does
    // not replace them as a whole.
    Prefs::setString("古い設定", "kept");
    Prefs::setString("9001ヒント2", "1");
    Prefs::setString("場所", "理科室");
    pugi::xml_document x;
    ASSERT_TRUE(x.load_string(
        "<config>"
        "  <conf name='adenable' value='on'/>"
        "  <group><conf name='ジョイント待ち' value='2'/></group>"
        "  <conf name='adenable' value='off'/>"
        "  <conf name='無値'/>"
        "  <conf name='uuid' value='stolen'/>"
        "  <conf name='zelkoradata_0' value='stolen'/>"
        "  <conf name='zelkoradata_' value='stolen'/>"
        "  <conf name='指定スロット' value='9'/>"
        "  <conf name='広告報酬発生' value='1'/>"
        "  <conf name='9001ヒント2' value='0'/>"
        "  <conf name='12ヒント3' value='1'/>"
        "  <conf name='ヒント1' value='free'/>"
        "  <conf name='x9ヒント1' value='free'/>"
        "  <conf name='場所' value='PC室'/>"
        "</config>"));
    XmlLoader::saveVarsToPrefsFromXmlLoader(x);

    Prefs::close();
    Prefs::open(folder);  // what reached the file
    struct Case {
        const char* name;
        // nullopt means that the key must not exist, which differs from "" for a key stored
        // without a value.
        std::optional<std::string> value;
    };
    // "adenable" comes twice, on then off, and ends as off. "9001ヒント2" keeps its earlier 1
    // although the document says 0, while "ヒント1" has no digits in front and is stored as an
    // ordinary setting.
    const Case cases[] = {
        {"adenable", "off"},       {"ジョイント待ち", "2"},   {"無値", ""},
        {"uuid", "9b1deb4d3b7d4bad9bdd2b0d7b3dcb6d"},           {"古い設定", "kept"},
        {"9001ヒント2", "1"},      {"ヒント1", "free"},      {"x9ヒント1", "free"},
        {"zelkoradata_0", std::nullopt}, {"zelkoradata_", std::nullopt}, {"指定スロット", std::nullopt},
        {"広告報酬発生", std::nullopt},  {"12ヒント3", std::nullopt},  {"場所", "理科室"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Prefs::hasKey(c.name), c.value.has_value()) << c.name;
        if (c.value) {
            // The default differs from every expected value, so a stored empty string cannot be
            // mistaken for a missing key.
            EXPECT_EQ(Prefs::getString(c.name, "<absent>"), *c.value) << c.name;
        }
    }
    for (const char* skipped : {"uuid", "zelkoradata_0", "指定スロット", "広告報酬発生", "9001ヒント2", "12ヒント3", "場所"})
        EXPECT_TRUE(Log::has(LogLevel::Warning, std::string("conf \"") + skipped + "\" はゲームの記録なので上書きしません"))
            << skipped;
}

// The last four characters of a key stay visible so that keys can be told apart: "abcdefgh"
// becomes "****efgh". It works on raw text, not on parsed XML, because a reply that cannot be
// parsed is logged too.
TEST(SecretParamsTest, KeysInAnyConfigurationTextAreMaskedAndNothingElse) {
    struct Case {
        std::string in, out;
    };
    // Spaces and line breaks around the equals sign are accepted, and a value cut off before its
    // closing quote is still masked. Names match by case: "apikey" and "appKey" count, "APIKEY"
    // does not. An empty value, a longer tag name or a tag without a value passes unchanged.
    const Case cases[] = {
        {"<param name=\"apikey\" value=\"abcdefgh\"/>", "<param name=\"apikey\" value=\"****efgh\"/>"},
        {"<param name = 'appKey'\n value = 'abcd1234' />", "<param name = 'appKey'\n value = '****1234' />"},
        {"<param value=\"k-9876\" name=\"apikey\">", "<param value=\"****9876\" name=\"apikey\">"},
        {"<x><param name=\"apikey\" value=\"cut-short-key", "<x><param name=\"apikey\" value=\"****-key"},
        {"<param name=\"spotid\" value=\"3172\"/>", "<param name=\"spotid\" value=\"3172\"/>"},
        {"<params name=\"apikey\" value=\"abcdefgh\"/>", "<params name=\"apikey\" value=\"abcdefgh\"/>"},
        {"<param name=\"APIKEY\" value=\"abcdefgh\"/>", "<param name=\"APIKEY\" value=\"abcdefgh\"/>"},
        {"<param name=\"apikey\" value=\"\"/>", "<param name=\"apikey\" value=\"\"/>"},
        {"<param name=\"apikey\"", "<param name=\"apikey\""},
        {"<param", "<param"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(com::zelkora::maskSecretParams(c.in), c.out) << c.in;
}

// Each entry makes one pass over the address, in the order given, and replaces all its
// placeholders. Params has to keep that order, because the result depends on it.
TEST(UtilTest, ReplaceUrlFillsPlaceholdersInTheDictionarysOrder) {
    const std::string start = "tollen/c.php?os=#OS#&version=#バージョン#&aid=#aid#";
    const Util::Params game = {{"OS", "android"}, {"バージョン", "100"}, {"aid", "10046"}};
    struct Case {
        std::string url;
        Util::Params params;
        std::string expected;
    };
    // With a = "#b#" before b = "2", "#a#" turns into "#b#" and then "2". In the reverse order the
    // pass for b finds nothing, and "#b#" remains. Placeholders without an entry are left as they
    // are, and names match by case.
    const Case cases[] = {
        {start, game, "tollen/c.php?os=android&version=100&aid=10046"},
        {"tollen/i.php?os=#OS#&version=#バージョン#&aid=#aid#&u=#固有ID#", game,
         "tollen/i.php?os=android&version=100&aid=10046&u=#固有ID#"},
        {"#a#-#a#-#A#", {{"a", "1"}}, "1-1-#A#"},
        {"#a#", {{"a", "#b#"}, {"b", "2"}}, "2"},      // a value may hold a later placeholder
        {"#a#", {{"b", "2"}, {"a", "#b#"}}, "#b#"},    // but not an earlier one
        {"#a#", {{"a", "x#a#y"}}, "x#a#y"},            // nor its own
        {"no placeholders", game, "no placeholders"},
        {start, {}, start},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::replaceUrl(c.url, c.params), c.expected) << c.url;
}

// The whole name has to match: digits, then ヒント, then 1 to 3, with nothing before or after.
// "0ヒント1" qualifies, but "9001ヒント4" and "9001ヒント1x" do not. The data prefix needs its underscore
// and nothing more, and an empty name is an ordinary one.
TEST(XmlLoaderNamesTest, TheGamesOwnPreferencesAreRecognised) {
    for (const char* own : {"zelkoradata_", "zelkoradata_slot1", "指定スロット", "uuid", "広告報酬発生", "場所", "0ヒント1",
                            "9001ヒント1", "9001ヒント2", "9001ヒント3"})
        EXPECT_TRUE(XmlLoader::isGamePreference(own)) << own;
    for (const char* setting : {"adenable", "ヒント1", "9001ヒント4", "a9001ヒント1", "9001ヒント1x", "UUID",
                                "zelkoradata", "広告報酬ZOQ比率", ""})
        EXPECT_FALSE(XmlLoader::isGamePreference(setting)) << setting;
}

}  // namespace

namespace {

// A report reads nothing of its reply, but says when none came.
TEST_F(XmlLoaderTest, AReportSaysOnlyWhenNoReplyCame) {
    ReplyServer server({{"/ok", {200, "ok"}}, {"/http-error", {500, ""}}});
    const std::string down = "http://127.0.0.1:" + std::to_string(closedPort()) + "/tollen/i.php";
    struct Case {
        std::string url;
        bool said;
    };
    // A 500 is still a reply and stays silent here; only the failed connection is reported.
    for (const Case& c : {Case{server.url("/ok"), false}, Case{server.url("/http-error"), false}, Case{down, true}}) {
        SCOPED_TRACE(c.url);
        Log::clear();
        auto h = engine.start(owner, com::zelkora::sendReport(c.url));
        ASSERT_TRUE(runUntilDone(h));
        EXPECT_EQ(Log::has(LogLevel::Info, "cannt load confstring"), c.said);
    }
    // Still under way when its wait ends (a deadline cut it short): no reply either.
    EXPECT_TRUE(com::zelkora::noReply(HttpRequest("http://127.0.0.1:1/never-started")));
}

}  // namespace
