/*
 * Checks HTTP requests from URL parsing to the finished reply, against real servers on loopback. A
 * request runs on a worker while the test either polls done() or steps an engine whose sequence
 * waits for it, and then reads status, body and failure text. The list of issued URLs, the count
 * of requests in flight, the settings and the log are shared between tests, so fixtures and tests
 * clear them or compare with an earlier value.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/RawServer.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A real server on loopback, any free port.
class Loopback {
public:
    Loopback() {
        // Handlers are tried in the order they are added, so the two fixed paths must come before
        // the pattern that matches everything.
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/slow") {
                std::this_thread::sleep_for(200ms);
                // Set after the delay and before the reply is filled in, so it shows that the
                // server got through the wait even if nobody reads the answer.
                slowAnswered_ = true;
            }
            res.set_content(req.target, "text/plain");  // echo what came on the wire
        });
        // Binding happens before the thread starts, so the port is known as soon as the
        // constructor returns. The loop below then waits until the server is listening, which also
        // keeps an early stop() from coming before the start.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~Loopback() {
        // stop() makes the listening call return. Joining first would wait for ever, and
        // destroying a thread not yet joined would end the program.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& rest) const { return "http://127.0.0.1:" + std::to_string(port_) + rest; }
    bool slowAnswered() const { return slowAnswered_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Written on a server thread and read by the test, hence atomic.
    std::atomic<bool> slowAnswered_{false};
};

// Real time passes for the worker; a hung request fails the test instead of the run.
bool finish(const HttpRequest& r) {
    // Up to 5000 waits of at least 1 ms, so about five seconds or somewhat more before giving up.
    for (int i = 0; i < 5000 && !r.done(); ++i) std::this_thread::sleep_for(1ms);
    return r.done();
}

using testsupport::closedPort;

TEST(HttpUrlTest, ParsesHostPortAndTarget) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* target;
    };
    // A missing port becomes 80 and a missing path becomes /, even when a query follows the host
    // directly. The scheme may be in capitals, and the host keeps its spelling. Spaces and
    // non-ASCII bytes are escaped, and # becomes %23 and is sent along, not cut off as a fragment.
    const Case cases[] = {
        {"http://127.0.0.1:8123/tollen/c.php?os=android&version=100", "127.0.0.1", 8123, "/tollen/c.php?os=android&version=100"},
        {"http://example.com", "example.com", 80, "/"},
        {"HTTP://Example.com?x=1", "Example.com", 80, "/?x=1"},
        {"http://[::1]:9000/a", "::1", 9000, "/a"},
        {"http://h/a%20b?c=d+e", "h", 80, "/a%20b?c=d+e"},  // escapes and + kept
        {"http://h/パス?キー=a b", "h", 80, "/%E3%83%91%E3%82%B9?%E3%82%AD%E3%83%BC=a%20b"},
        {"http://h/i.php?u=#固有ID#", "h", 80, "/i.php?u=%23%E5%9B%BA%E6%9C%89ID%23"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto t = parseHttpUrl(c.url, &error);
        // Stops here on a refusal, since the lines below read through the result.
        ASSERT_TRUE(t) << c.url << ": " << error;
        EXPECT_EQ(t->host, c.host) << c.url;
        EXPECT_EQ(t->port, c.port) << c.url;
        EXPECT_EQ(t->target, c.target) << c.url;
    }
}

TEST(HttpUrlTest, RefusesWhatItCannotReach) {
    struct Case {
        const char* url;
        const char* error;
    };
    // Ports 0 and 65536 lie just outside the valid range of 1 to 65535, and 8x begins with a digit
    // but is not a number as a whole. Most messages quote the full URL, so a log line is enough to
    // find the bad one.
    const Case cases[] = {
        {"https://example.com/", "https is not supported"},
        {"ftp://example.com/", "not an http URL: ftp://example.com/"},
        {"example.com/a", "not an http URL: example.com/a"},
        {"http:///a", "no host in http:///a"},
        {"http://h:/a", "empty port in http://h:/a"},
        {"http://h:0/", "bad port in http://h:0/"},
        {"http://h:65536/", "bad port in http://h:65536/"},
        {"http://h:8x/", "bad port in http://h:8x/"},
        {"http://user@h/", "user names in URLs are not supported: http://user@h/"},
        {"http://[::1/", "unclosed [ in the host of http://[::1/"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseHttpUrl(c.url, &error)) << c.url;
        EXPECT_EQ(error, c.error) << c.url;
    }
}

class HttpRequestTest : public ::testing::Test {
protected:
    // The list of issued URLs outlives a test and would otherwise carry entries over from the one
    // before.
    void SetUp() override { HttpRequest::clearIssued(); }
    Loopback server;
};

TEST_F(HttpRequestTest, RepliesGiveStatusAndBodyWhateverTheStatus) {
    struct Case {
        const char* path;
        int status;
        const char* body;
    };
    for (Case c : {Case{"/hello", 200, "hi"}, Case{"/missing", 404, "gone"}}) {
        auto r = HttpRequest::get(server.url(c.path));
        ASSERT_TRUE(finish(*r)) << c.path;
        EXPECT_EQ(r->status(), c.status) << c.path;
        EXPECT_EQ(r->body(), c.body) << c.path;
        // A 404 is a complete reply, so error() stays empty; it is kept for requests that got no
        // usable answer.
        EXPECT_EQ(r->error(), "") << c.path;
        EXPECT_EQ(r->url(), server.url(c.path));
    }
}

TEST_F(HttpRequestTest, SpacesAndNonAsciiAreEncodedOnTheWire) {
    auto r = HttpRequest::get(server.url("/echo?キー=a b+c&u=#x#"));
    ASSERT_TRUE(finish(*r));
    EXPECT_EQ(r->status(), 200);
    // The server echoes the target as it arrived. The + stays a + while the space becomes %20, so
    // the two remain distinct for the receiver.
    EXPECT_EQ(r->body(), "/echo?%E3%82%AD%E3%83%BC=a%20b+c&u=%23x%23");
}

TEST_F(HttpRequestTest, NoServerMeansNoStatusAndAnError) {
    auto r = HttpRequest::get("http://127.0.0.1:" + std::to_string(closedPort()) + "/tollen/c.php");
    ASSERT_TRUE(finish(*r));
    EXPECT_EQ(r->status(), 0);
    EXPECT_EQ(r->body(), "");
    EXPECT_NE(r->error(), "");
}

TEST_F(HttpRequestTest, HttpsAndBadUrlsEndAtOnceAndAreStillRecorded) {
    auto secure = HttpRequest::get("https://example.com/tollen/c.php");
    // Checked with no waiting: a URL that is refused is done when get returns, and no connection
    // is needed to learn that.
    EXPECT_TRUE(secure->done());
    EXPECT_EQ(secure->status(), 0);
    EXPECT_EQ(secure->error(), "https is not supported");
    auto bad = HttpRequest::get("nonsense");
    EXPECT_TRUE(bad->done());
    EXPECT_EQ(bad->error(), "not an http URL: nonsense");
    auto good = HttpRequest::get(server.url("/hello"));
    ASSERT_TRUE(finish(*good));
    // Refused URLs are listed too, in the order they were asked for and with their original text.
    EXPECT_EQ(HttpRequest::issued(),
              (std::vector<std::string>{"https://example.com/tollen/c.php", "nonsense", server.url("/hello")}));
    HttpRequest::clearIssued();
    EXPECT_TRUE(HttpRequest::issued().empty());
}

TEST_F(HttpRequestTest, NothingIsReadableBeforeTheReplyAndDroppingEarlyIsSafe) {
    auto r = HttpRequest::get(server.url("/slow"));
    // The server holds this reply back for 200 ms, which leaves time to look at a request that is
    // still open.
    EXPECT_FALSE(r->done());
    EXPECT_EQ(r->status(), 0);
    EXPECT_EQ(r->body(), "");
    // The count covers all requests of the process, so the test compares with this value and does
    // not assume it is exactly 1.
    const int before = HttpRequest::inFlight();
    ASSERT_GE(before, 1);
    r.reset();  // the worker still runs and must not touch the dropped request
    // The worker stores the reply and leaves (the sanitizers catch a touch of freed memory); the
    // bound is far past the server's 200 ms and only a hung worker reaches it.
    for (int i = 0; i < 8000 && HttpRequest::inFlight() == before; ++i) std::this_thread::sleep_for(1ms);
    // The flag shows that the exchange went on after the request was dropped and was not simply
    // broken off.
    EXPECT_TRUE(server.slowAnswered());
    EXPECT_EQ(HttpRequest::inFlight(), before - 1);
    // Requests go on as before.
    auto next = HttpRequest::get(server.url("/hello"));
    ASSERT_TRUE(finish(*next));
    EXPECT_EQ(next->body(), "hi");
}

// The URL is taken by value because a coroutine keeps its own copy of such a parameter across
// suspensions; a reference could point to a temporary that is gone. The target of seen must live
// until the sequence has ended.
Sequence fetch(std::string url, std::string* seen) {
    auto r = HttpRequest::get(url);
    co_await r->wait();
    *seen = std::to_string(r->status()) + " " + r->body();
}

TEST_F(HttpRequestTest, ASequenceWaitsForTheReplyAcrossFrames) {
    Engine engine;
    Element& owner = engine.createScene("s").createRoot("owner");
    std::string seen;
    auto h = engine.start(owner, fetch(server.url("/slow"), &seen));
    engine.step();
    EXPECT_FALSE(h.done());  // the reply takes real time; frames go on meanwhile
    for (int i = 0; i < 5000 && !h.done(); ++i) {
        // The sequence moves on only when frames are stepped, so the loop has to do both: step the
        // engine and let real time pass for the worker.
        engine.step();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(h.done());
    EXPECT_EQ(seen, "200 /slow");
}

// Limits as settings, for one test.
class HttpLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Overrides are shared by the whole program. They are cleared before and after, so these
        // tight limits do not reach other tests.
        Settings::clearOverrides();
        Settings::set("http_timeout", "1.5");  // room for a busy machine
        Settings::set("http_reply_limit", "100");
        Log::clear();
    }
    void TearDown() override { Settings::clearOverrides(); }
};

// Holds the request by shared pointer in the coroutine, so it cannot vanish while the sequence
// waits for it.
Sequence awaitEnd(std::shared_ptr<HttpRequest> r) { co_await r->wait(); }

TEST_F(HttpLimitsTest, EveryRequestEndsByItsDeadlineOrLimitAndTheLogSaysWhy) {
    using testsupport::RawServer;
    // The header comes at once and promises 40 bytes, which then arrive one by one: 40 times 150
    // ms is 6 s. Each gap is far below 1.5 s, so a timeout that restarts with each read would
    // never fire; the deadline must cover the whole request.
    RawServer::Answer drip{{0ms, "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n"}};
    for (int i = 0; i < 40; ++i) drip.push_back({150ms, "x"});
    RawServer::Answer slowHead;
    // The same idea before the header is complete: 17 characters at 400 ms each take 6.8 s.
    for (char c : std::string("HTTP/1.1 200 OK\r\n")) slowHead.push_back({400ms, std::string(1, c)});
    RawServer::Answer chunked = RawServer::reply(200, "Transfer-Encoding: chunked\r\n", "");
    // Chunk sizes are hexadecimal, so 50 means 80 bytes. The first chunk fits the limit of 100 and
    // the second brings the total to 160. No length is announced, so the limit must be applied
    // while reading, and the message names no announced size.
    for (int i = 0; i < 3; ++i) chunked.push_back({0ms, "50\r\n" + std::string(80, 'c') + "\r\n"});
    chunked.push_back({0ms, "0\r\n\r\n"});
    RawServer server({
        {"/drip", drip},
        {"/slow-head", slowHead},
        {"/cut", RawServer::reply(200, "Content-Length: 60\r\n", std::string(10, 'b'))},
        {"/big", RawServer::reply(200, "Content-Length: 5000\r\n", std::string(5000, 'b'))},
        {"/big-chunked", chunked},
        {"/limit", RawServer::reply(200, "Content-Length: 100\r\n", std::string(100, 'l'))},
        {"/failed", RawServer::reply(500, "Content-Length: 4\r\n", "oops")},
        {"/bad-length", RawServer::reply(200, "Content-Length: abc\r\n", "<config/>")},
        {"/negative-length", RawServer::reply(200, "Content-Length: -1\r\n", "")},
    });
    const std::string down = "http://127.0.0.1:" + std::to_string(closedPort()) + "/c.php";
    struct Case {
        std::string url;
        int status;
        std::string body;
        std::string failure;  // "" for a whole 2xx reply; a trailing "*" matches any rest
    };
    // The limit is inclusive: exactly 100 bytes pass. A 500 reply keeps its status and body and
    // still counts as a failure, whereas a broken or oversized reply leaves status 0 and no body,
    // so a partial text is never taken for a whole one.
    const Case cases[] = {
        {server.url("/drip"), 0, "", "timeout: no whole reply within 1.5 s"},
        {server.url("/slow-head"), 0, "", "timeout: no whole reply within 1.5 s"},
        {server.url("/cut"), 0, "", "connection closed mid-body after 10 bytes of 60 bytes"},
        {server.url("/big"), 0, "", "reply larger than the limit of 100 bytes (5000 bytes announced)"},
        {server.url("/big-chunked"), 0, "", "reply larger than the limit of 100 bytes"},
        {server.url("/limit"), 200, std::string(100, 'l'), ""},
        {server.url("/failed"), 500, "oops", "HTTP status 500"},
        // Read as no length at all, it would pass for an empty reply.
        {server.url("/bad-length"), 0, "", "bad header Content-Length: \"abc\""},
        {server.url("/negative-length"), 0, "", "bad header Content-Length: \"-1\""},
        {down, 0, "", "no reply: *"},
    };
    for (const Case& c : cases) {
        // The log is counted below, so entries of the previous case must go.
        Log::clear();
        Engine engine;
        Element& owner = engine.createScene("s").createRoot("owner");
        auto r = HttpRequest::get(c.url);
        auto h = engine.start(owner, awaitEnd(r));
        // Lasts at least 8 s, longer than the slowest answer, so a deadline that comes too late is
        // caught by the check below and not by this loop running out.
        for (int i = 0; i < 8000 && !h.done(); ++i) {
            engine.step();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(h.done()) << c.url << ": still waiting";
        // The drips take 6 s and more: a deadline that fired only after the whole answer came fails.
        if (c.failure.starts_with("timeout")) {
            EXPECT_FALSE(server.sentWhole(c.url.substr(c.url.find('/', 7)))) << c.url;
        }
        EXPECT_EQ(r->status(), c.status) << c.url;
        EXPECT_EQ(r->body(), c.body) << c.url;
        const std::string failure = r->failure();
        if (!c.failure.empty() && c.failure.back() == '*') {
            // Part of this message is left open, so the text must begin with the part before the
            // star and have something after it.
            const std::string head = c.failure.substr(0, c.failure.size() - 1);
            EXPECT_EQ(failure.substr(0, head.size()), head) << c.url << ": " << failure;
            EXPECT_GT(failure.size(), head.size()) << c.url;
        } else {
            EXPECT_EQ(failure, c.failure) << c.url;
        }
        // A failure is logged exactly once, with URL and reason, however many frames the sequence
        // waited. A good reply logs nothing under this prefix.
        if (failure.empty())
            EXPECT_FALSE(Log::contains("http: ")) << c.url;
        else
            EXPECT_EQ(Log::count("http: " + c.url + ": " + failure), 1u) << c.url;
    }
}

TEST_F(HttpLimitsTest, LimitsThatAreNotSaneNumbersKeepTheDefaults) {
    Loopback server;
    // These cover text that is no number, zero, a negative value, an overflow of double and a
    // number too large for either setting. The request must still succeed each time.
    for (const char* bad : {"soon", "0", "-5", "1e999", "99999999999"}) {
        // Cleared in each round, so both warnings must appear anew for each bad value.
        Log::clear();
        Settings::set("http_timeout", bad);
        Settings::set("http_reply_limit", bad);
        auto r = HttpRequest::get(server.url("/hello"));
        ASSERT_TRUE(finish(*r)) << bad;
        EXPECT_EQ(r->failure(), "") << bad;
        EXPECT_EQ(r->body(), "hi") << bad;
        for (const std::string warning :
             {"http setting 'http_timeout' is not a number of seconds above 0 and up to a day: '",
              "http setting 'http_reply_limit' is not a whole number of bytes above 0: '"})
            EXPECT_TRUE(Log::has(LogLevel::Warning, warning + bad + "'; using the default")) << warning << bad;
    }
    // Both are proper numbers and fail just one rule each: a day has 86400 seconds, and 1.5 is
    // accepted as a timeout but not as a count of bytes.
    Settings::set("http_timeout", "90000");  // more than a day
    Settings::set("http_reply_limit", "1.5");  // bytes come whole
    auto r = HttpRequest::get(server.url("/hello"));
    ASSERT_TRUE(finish(*r));
    EXPECT_TRUE(Log::has(LogLevel::Warning,
                         "http setting 'http_timeout' is not a number of seconds above 0 and up to a day: '90000'; "
                         "using the default"));
    EXPECT_TRUE(Log::has(LogLevel::Warning,
                         "http setting 'http_reply_limit' is not a whole number of bytes above 0: '1.5'; using the default"));
}

}  // namespace
