#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Sequence.h"

namespace platform {

// Where a plain http URL points: http://host[:port]/path?query.
struct HttpTarget {
    std::string host;    // without the brackets of an IPv6 literal
    int port = 80;
    std::string target;  // path and query, percent-encoded, never empty ("/" at least)
};

// Parses an http URL; on failure returns nullopt and says why in *error (when given).
std::optional<HttpTarget> parseHttpUrl(std::string_view url, std::string* error = nullptr);

// Percent-encodes what may not travel raw in a request line: bytes >= 0x80, spaces, control characters
// and "#" (so a placeholder left in a URL template reaches the server instead of becoming a fragment).
// Existing %XX escapes and every other character are kept as they are.
std::string percentEncodeTarget(std::string_view target);

// A GET run off the main thread. The worker only touches state shared with the request, so dropping
// the request early is safe; the reply is then thrown away.
// Every request has a total deadline (setting "http_timeout", seconds) and a largest body (setting
// "http_reply_limit", bytes): a server that drips its reply or sends too much cannot hold the game.
class HttpRequest {
public:
    static constexpr int kConnectTimeoutSeconds = 5;
    static constexpr int kReadTimeoutSeconds = 10;
    static constexpr double kDefaultTimeoutSeconds = 30;
    static constexpr long long kDefaultReplyLimit = 1024 * 1024;

    static std::shared_ptr<HttpRequest> get(const std::string& url);  // starts at once

    bool done() const;                 // thread-safe
    int status() const;                // HTTP status, 0 when no reply came (or not done yet)
    const std::string& body() const;   // empty until done()
    // Why no whole reply came: "timeout: ...", "connection closed mid-body ...", "no data for ... mid-body
    // ...", "reply larger than the limit ...", "no reply: ..." (cannot connect and the like); empty when a
    // whole reply came (or not done yet). The body is then empty.
    const std::string& error() const;
    // Why the request failed: error(), else "HTTP status N" for a status outside 200..299; empty for
    // a whole 2xx reply (or not done yet). Logged at warning level when a waiter resumes.
    std::string failure() const;
    const std::string& url() const { return url_; }
    WaitUntil wait() const;            // co_await req->wait() inside a Sequence; ends by the deadline

    // Every URL passed to get(), in order (tests look at what the game asked for).
    static std::vector<std::string> issued();
    static void clearIssued();
    // Requests whose worker has not finished yet (the console player sleeps between frames while any are).
    static int inFlight();

    struct State;
    explicit HttpRequest(std::string url);

private:
    std::string url_;
    std::shared_ptr<State> state_;
};

}  // namespace platform
