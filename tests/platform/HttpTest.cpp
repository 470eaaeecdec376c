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
#include "tests/support/ClosedPort.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A real server on loopback, any free port.
class Loopback {
public:
    Loopback() {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/slow") {
                std::this_thread::sleep_for(200ms);
                slowAnswered_ = true;
            }
            res.set_content(req.target, "text/plain");  // echo what came on the wire
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~Loopback() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& rest) const { return "http://127.0.0.1:" + std::to_string(port_) + rest; }
    bool slowAnswered() const { return slowAnswered_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> slowAnswered_{false};
};

// Real time passes for the worker; a hung request fails the test instead of the run.
bool finish(const HttpRequest& r) {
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
        EXPECT_EQ(r->error(), "") << c.path;
        EXPECT_EQ(r->url(), server.url(c.path));
    }
}

TEST_F(HttpRequestTest, SpacesAndNonAsciiAreEncodedOnTheWire) {
    auto r = HttpRequest::get(server.url("/echo?キー=a b+c&u=#x#"));
    ASSERT_TRUE(finish(*r));
    EXPECT_EQ(r->status(), 200);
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
    EXPECT_TRUE(secure->done());
    EXPECT_EQ(secure->status(), 0);
    EXPECT_EQ(secure->error(), "https is not supported");
    auto bad = HttpRequest::get("nonsense");
    EXPECT_TRUE(bad->done());
    EXPECT_EQ(bad->error(), "not an http URL: nonsense");
    auto good = HttpRequest::get(server.url("/hello"));
    ASSERT_TRUE(finish(*good));
    EXPECT_EQ(HttpRequest::issued(),
              (std::vector<std::string>{"https://example.com/tollen/c.php", "nonsense", server.url("/hello")}));
    HttpRequest::clearIssued();
    EXPECT_TRUE(HttpRequest::issued().empty());
}

TEST_F(HttpRequestTest, NothingIsReadableBeforeTheReplyAndDroppingEarlyIsSafe) {
    auto r = HttpRequest::get(server.url("/slow"));
    EXPECT_FALSE(r->done());
    EXPECT_EQ(r->status(), 0);
    EXPECT_EQ(r->body(), "");
    r.reset();  // the worker still runs and must not touch the dropped request
    for (int i = 0; i < 5000 && !server.slowAnswered(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(server.slowAnswered());
    std::this_thread::sleep_for(50ms);  // let the worker store the reply
}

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
        engine.step();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(h.done());
    EXPECT_EQ(seen, "200 /slow");
}

}  // namespace
