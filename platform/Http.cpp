#include "platform/Http.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/Url.h"

namespace platform {

struct HttpRequest::State {
    std::atomic<bool> done{false};
    // Written by the worker before done is set, read only after.
    int status = 0;
    std::string body;
    std::string error;

    void finish(int s, std::string b, std::string e) {
        status = s;
        body = std::move(b);
        error = std::move(e);
        done.store(true, std::memory_order_release);
    }
};

namespace {

const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

struct IssuedLog {
    std::mutex mutex;
    std::vector<std::string> urls;
};
std::atomic<int> g_inFlight{0};

IssuedLog& issuedLog() {
    static IssuedLog log;
    return log;
}


std::optional<HttpTarget> failWith(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

}  // namespace

std::string percentEncodeTarget(std::string_view target) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(target.size());
    for (unsigned char c : target) {
        if (c >= 0x80 || c <= 0x20 || c == 0x7f || c == '#') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<HttpTarget> parseHttpUrl(std::string_view url, std::string* error) {
    if (startsWithNoCase(url, "https://")) return failWith(error, "https is not supported");
    if (!startsWithNoCase(url, "http://")) return failWith(error, "not an http URL: " + std::string(url));
    std::string_view rest = url.substr(7);
    size_t end = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, end);
    std::string_view target = end == std::string_view::npos ? std::string_view() : rest.substr(end);

    if (authority.find('@') != std::string_view::npos)
        return failWith(error, "user names in URLs are not supported: " + std::string(url));
    HttpTarget out;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return failWith(error, "unclosed [ in the host of " + std::string(url));
        out.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return failWith(error, "bad host in " + std::string(url));
            portText = after.substr(1);
            if (portText.empty()) return failWith(error, "empty port in " + std::string(url));
        }
    } else {
        size_t colon = authority.rfind(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return failWith(error, "empty port in " + std::string(url));
        }
    }
    if (out.host.empty()) return failWith(error, "no host in " + std::string(url));
    if (!portText.empty()) {
        int port = 0;
        auto [p, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (ec != std::errc() || p != portText.data() + portText.size() || port < 1 || port > 65535)
            return failWith(error, "bad port in " + std::string(url));
        out.port = port;
    }
    std::string path(target);
    if (path.empty() || path.front() == '?') path = "/" + path;
    out.target = percentEncodeTarget(path);
    return out;
}

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)), state_(std::make_shared<State>()) {}

std::shared_ptr<HttpRequest> HttpRequest::get(const std::string& url) {
    {
        auto& log = issuedLog();
        std::lock_guard lock(log.mutex);
        log.urls.push_back(url);
    }
    auto request = std::make_shared<HttpRequest>(url);
    std::string why;
    auto where = parseHttpUrl(url, &why);
    if (!where) {
        request->state_->finish(0, "", why);
        return request;
    }
    g_inFlight.fetch_add(1);
    try {
        std::thread([state = request->state_, where = std::move(*where)] {
            struct Leaving {
                ~Leaving() { g_inFlight.fetch_sub(1); }
            } leaving;
            try {
                httplib::Client client(where.host, where.port);
                client.set_connection_timeout(kConnectTimeoutSeconds, 0);
                client.set_read_timeout(kReadTimeoutSeconds, 0);
                client.set_url_encode(false);  // the target is encoded already; "+" must stay "+"
                auto result = client.Get(where.target);
                if (result)
                    state->finish(result->status, std::move(result->body), "");
                else
                    state->finish(0, "", httplib::to_string(result.error()));
            } catch (const std::exception& e) {
                state->finish(0, "", e.what());
            } catch (...) {
                state->finish(0, "", "unknown failure");
            }
        }).detach();
    } catch (const std::system_error& e) {
        g_inFlight.fetch_sub(1);
        request->state_->finish(0, "", std::string("cannot start the request: ") + e.what());
    }
    return request;
}

bool HttpRequest::done() const { return state_->done.load(std::memory_order_acquire); }
int HttpRequest::status() const { return done() ? state_->status : 0; }
const std::string& HttpRequest::body() const { return done() ? state_->body : emptyText(); }
const std::string& HttpRequest::error() const { return done() ? state_->error : emptyText(); }

WaitUntil HttpRequest::wait() const {
    return WaitUntil{[state = state_] { return state->done.load(std::memory_order_acquire); }};
}

std::vector<std::string> HttpRequest::issued() {
    auto& log = issuedLog();
    std::lock_guard lock(log.mutex);
    return log.urls;
}

int HttpRequest::inFlight() { return g_inFlight.load(); }

void HttpRequest::clearIssued() {
    auto& log = issuedLog();
    std::lock_guard lock(log.mutex);
    log.urls.clear();
}

}  // namespace platform
