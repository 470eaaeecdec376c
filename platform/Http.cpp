/*
 * Runs http GET requests on detached worker threads and lets the main thread poll for their end.
 * HttpRequest::get records the URL, reads the limits, parses the URL and starts a worker, which
 * fetches through httplib in run and reports through State::finish. Request and worker share one
 * State by shared_ptr, so either may go first. Its mutex decides which ending counts, and the
 * release store of done publishes the result to readers that check done() before touching it. The
 * deadline is noticed both by the worker's callbacks and by whoever polls.
 */
#include "platform/Http.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/Log.h"
#include "platform/Numbers.h"
#include "platform/Settings.h"
#include "platform/Url.h"

namespace platform {

struct HttpRequest::State {
    std::atomic<bool> done{false};
    // Written once, under the mutex, before done is set; read only after.
    int status = 0;
    std::string body;
    std::string error;
    // Lives in the shared state, so several waiters on one request log its failure once.
    std::atomic<bool> endLogged{false};

    // This and the two limits below are set by get before the worker starts and stay unchanged
    // after, so both threads read them without the mutex.
    std::chrono::steady_clock::time_point deadline;
    double timeoutSeconds = 0;
    long long replyLimit = 0;

    std::mutex mutex;
    httplib::Client* client = nullptr;  // the worker's, while its request runs

    // The first ending wins: the worker's reply, or the deadline seen from the main thread.
    bool finish(int s, std::string b, std::string e) {
        std::lock_guard lock(mutex);
        // Relaxed is enough here, as the mutex already orders the two possible writers.
        if (done.load(std::memory_order_relaxed)) return false;
        status = s;
        body = std::move(b);
        error = std::move(e);
        // Pairs with the acquire load in ended(): a thread that sees true also sees the three
        // fields written above, without taking the mutex.
        done.store(true, std::memory_order_release);
        return true;
    }

    bool late() const { return std::chrono::steady_clock::now() >= deadline; }
    std::string timeoutText() const {
        return "timeout: no whole reply within " + formatSeconds(timeoutSeconds) + " s";
    }

    // Ends a request past its deadline at once; the worker's socket is shut so its thread goes too.
    bool ended() {
        if (done.load(std::memory_order_acquire)) return true;
        if (!late()) return false;
        // finish takes the mutex itself, so it must be called before the lock below, not under it.
        // If the worker finished just after late() was asked, finish returns false and the
        // worker's reply stands.
        if (finish(0, "", timeoutText())) {
            std::lock_guard lock(mutex);
            // The client cannot be destroyed during this call: run has to take the same mutex to
            // clear the pointer before its client goes.
            if (client) client->stop();
        }
        return true;
    }

    static std::string formatSeconds(double s) {
        // to_string gives six decimals: 30 becomes "30.000000", then "30.", then "30", while 0.5
        // ends as "0.5".
        std::string text = std::to_string(s);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }
};

namespace {

const std::string& emptyText() {
    // body() and error() return references, so the empty answer needs a string that outlives the
    // call.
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

// A limit that does not read as a sane number keeps the default, loudly. Seconds may have a
// fraction; the byte limit is a whole number by the settings' one rule.
void badSetting(const char* key, const char* rule, const std::string& text) {
    Log::warning("http setting '" + std::string(key) + "' is not " + rule + ": '" + text + "'; using the default");
}

constexpr double kMaxTimeoutSeconds = 24 * 60 * 60;  // the clock's arithmetic stays far from overflow

double timeoutSetting() {
    const char* key = "http_timeout";
    const std::string text = Settings::get(key, "");
    if (text.empty()) return HttpRequest::kDefaultTimeoutSeconds;
    double v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // p == end refuses trailing text such as "30s". The comparisons also turn away "inf" and
    // "nan", which from_chars reads as numbers.
    if (ec == std::errc() && p == end && v > 0 && v <= kMaxTimeoutSeconds) return v;
    badSetting(key, "a number of seconds above 0 and up to a day", text);
    return HttpRequest::kDefaultTimeoutSeconds;
}

long long replyLimitSetting() {
    const char* key = "http_reply_limit";
    const std::string text = Settings::get(key, "");
    if (text.empty()) return HttpRequest::kDefaultReplyLimit;
    // Zero is refused as well, since a limit of 0 would turn away any reply with a body.
    if (auto n = parseWholeNumber(text); n && *n > 0) return *n;
    badSetting(key, "a whole number of bytes above 0", text);
    return HttpRequest::kDefaultReplyLimit;
}

// What the worker learns while the reply comes in.
struct Incoming {
    bool headers = false;
    long long declared = -1;  // Content-Length, when the server gave one
    bool tooLarge = false;
    std::string badHeader;  // why a header makes the reply unreadable
    std::string body;
    std::chrono::steady_clock::time_point lastData = std::chrono::steady_clock::now();
};

std::string bytes(long long n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

std::string describe(httplib::Error e) {
    switch (e) {
        case httplib::Error::Connection: return "cannot connect";
        case httplib::Error::ConnectionTimeout:
            return "no connection within " + std::to_string(HttpRequest::kConnectTimeoutSeconds) + " s";
        case httplib::Error::Read:
            // A read that timed out and a connection that closed may both arrive as Read, so the
            // text names both.
            return "connection closed, or silent for " + std::to_string(HttpRequest::kReadTimeoutSeconds) +
                   " s, before the reply";
        case httplib::Error::Write: return "cannot send the request";
        default: return httplib::to_string(e);
    }
}

// The worker's whole request, ended with what came (unless the deadline ended it first).
void run(const std::shared_ptr<HttpRequest::State>& state, const HttpTarget& where) {
    httplib::Client client(where.host, where.port);
    client.set_connection_timeout(HttpRequest::kConnectTimeoutSeconds, 0);
    client.set_read_timeout(HttpRequest::kReadTimeoutSeconds, 0);
    client.set_url_encode(false);  // the target is encoded already; "+" must stay "+"
    {
        // The check of done and the setting of client share one lock with ended(). Either ended()
        // finds the client and stops it, or the worker sees here that the request is over; a
        // deadline cannot slip between the two.
        std::lock_guard lock(state->mutex);
        if (state->done) return;  // already past its deadline
        state->client = &client;
    }
    // Declared after client, so it is destroyed first, and the shared pointer is null before the
    // client goes, on an exception too.
    struct Leave {
        HttpRequest::State& s;
        ~Leave() {
            std::lock_guard lock(s.mutex);
            s.client = nullptr;
        }
    } leave{*state};

    Incoming got;
    const auto limit = state->replyLimit;
    // The first callback runs when the headers are in, the second for each piece of the body.
    // Returning false cancels the request; the reason is then worked out below from what the
    // callbacks left in got.
    auto result = client.Get(
        where.target,
        [&](const httplib::Response& r) {
            got.headers = true;
            got.lastData = std::chrono::steady_clock::now();
            if (r.has_header("Content-Length")) {
                const std::string text = r.get_header_value("Content-Length");
                long long n = -1;
                auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
                if (ec == std::errc() && p == text.data() + text.size() && n >= 0) got.declared = n;
                // Read as no length, it would pass for an empty reply.
                else got.badHeader = "bad header Content-Length: \"" + logHead(text) + "\"";
            }
            // An announced length above the limit ends the request before any of the body is taken
            // in.
            if (got.declared > limit) got.tooLarge = true;
            return !got.tooLarge && got.badHeader.empty() && !state->late();
        },
        [&](const char* data, size_t length) {
            // Holds a server that announces no length. A body of exactly the limit is accepted;
            // the first byte beyond it cancels.
            if (got.body.size() + length > static_cast<unsigned long long>(limit)) {
                got.tooLarge = true;
                return false;
            }
            got.body.append(data, length);
            got.lastData = std::chrono::steady_clock::now();
            return !state->late();
        });
    // An answer such as 404 is a whole reply too: it ends with its status and body and an empty
    // error, and failure() judges the status.
    if (result) {
        state->finish(result->status, std::move(got.body), "");
        return;
    }
    std::string why;
    // What a callback noted is the most exact reason, so it comes before the clock, and the clock
    // before the library's error, which would only say that the request was cancelled.
    if (!got.badHeader.empty())
        why = got.badHeader;
    else if (got.tooLarge)
        why = "reply larger than the limit of " + bytes(limit) +
              (got.declared >= 0 ? " (" + bytes(got.declared) + " announced)" : "");
    else if (state->late())
        why = state->timeoutText();
    else if (got.headers && result.error() == httplib::Error::Read) {
        // A read timeout and a closed connection are told apart by the time since the last data:
        // with a 10 s read timeout, 9.5 s or more of silence counts as the timeout. The half
        // second allows for inexact timing.
        const bool silent = std::chrono::steady_clock::now() - got.lastData >=
                            std::chrono::seconds(HttpRequest::kReadTimeoutSeconds) - std::chrono::milliseconds(500);
        why = (silent ? "no data for " + std::to_string(HttpRequest::kReadTimeoutSeconds) + " s mid-body after "
                      : std::string("connection closed mid-body after ")) +
              bytes(static_cast<long long>(got.body.size())) + (got.declared >= 0 ? " of " + bytes(got.declared) : "");
    }
    else
        why = "no reply: " + describe(result.error());
    state->finish(0, "", why);
}

}  // namespace

std::string percentEncodeTarget(std::string_view target) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(target.size());
    // unsigned char keeps bytes from 0x80 up positive for the comparison and the shift: "é" in
    // UTF-8 is C3 A9 and becomes "%C3%A9". "%" is not in the list, so an existing "%20" is not
    // encoded twice.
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
    // Tested first so that https gets its own message rather than "not an http URL".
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
    // An IPv6 literal has colons of its own, so only what follows the closing bracket can be a
    // port: "[::1]:8080" gives host "::1" and port 8080, and "[::1]" keeps port 80.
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
        // Without a colon, substr up to npos takes the whole authority as the host.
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
        // The whole text must be digits: "80a" stops short of the end, "99999" is out of range,
        // and a number too big for int sets ec.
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

// Returns a request in every case, also for a bad URL or when no thread can be started; such a
// request is already done and carries its error.
std::shared_ptr<HttpRequest> HttpRequest::get(const std::string& url) {
    {
        auto& log = issuedLog();
        std::lock_guard lock(log.mutex);
        log.urls.push_back(url);
    }
    auto request = std::make_shared<HttpRequest>(url);
    auto& state = *request->state_;
    state.timeoutSeconds = timeoutSetting();
    state.replyLimit = replyLimitSetting();
    // The deadline counts from here, so connecting and sending use up the same time as the reply.
    // Without the cap of a day in timeoutSetting the cast to clock ticks could overflow.
    state.deadline = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(state.timeoutSeconds));
    std::string why;
    auto where = parseHttpUrl(url, &why);
    if (!where) {
        state.finish(0, "", why);
        return request;
    }
    // Counted before the thread exists, so inFlight() cannot miss a worker that has not run yet.
    // Leaving takes it off again at the worker's end.
    g_inFlight.fetch_add(1);
    try {
        std::thread([state = request->state_, where = std::move(*where)] {
            // Stands outside the try block, so it is destroyed after finish has run: once the
            // count falls, the result is there.
            struct Leaving {
                ~Leaving() { g_inFlight.fetch_sub(1); }
            } leaving;
            // An exception that left the thread's function would end the whole process, so each
            // one becomes the request's error.
            try {
                run(state, where);
            } catch (const std::exception& e) {
                state->finish(0, "", std::string("no reply: ") + e.what());
            } catch (...) {
                state->finish(0, "", "no reply: unknown failure");
            }
        }).detach();
    } catch (const std::system_error& e) {
        // The thread did not start, so no Leaving will lower the count.
        g_inFlight.fetch_sub(1);
        state.finish(0, "", std::string("cannot start the request: ") + e.what());
    }
    return request;
}

// Asking has an effect: past the deadline this call itself ends the request and stops the worker's
// client.
bool HttpRequest::done() const { return state_->ended(); }
// done() comes first in these getters, since the fields may be read only after it has returned
// true.
int HttpRequest::status() const { return done() ? state_->status : 0; }
const std::string& HttpRequest::body() const { return done() ? state_->body : emptyText(); }
const std::string& HttpRequest::error() const { return done() ? state_->error : emptyText(); }

std::string HttpRequest::failure() const {
    if (!done()) return "";
    if (!state_->error.empty()) return state_->error;
    if (state_->status < 200 || state_->status > 299) return "HTTP status " + std::to_string(state_->status);
    return "";
}

WaitUntil HttpRequest::wait() const {
    // Checked on the main thread each frame, so the log tells why a request ended as its waiter resumes.
    return WaitUntil{[request = *this] {
        if (!request.state_->ended()) return false;
        if (!request.state_->endLogged.exchange(true)) {
            const std::string why = request.failure();
            if (!why.empty()) Log::warning("http: " + request.url() + ": " + why);
        }
        return true;
    }};
}

std::vector<std::string> HttpRequest::issued() {
    auto& log = issuedLog();
    std::lock_guard lock(log.mutex);
    // The copy is made while the lock is held, so a later get cannot change what the caller reads.
    return log.urls;
}

int HttpRequest::inFlight() { return g_inFlight.load(); }

void HttpRequest::clearIssued() {
    auto& log = issuedLog();
    std::lock_guard lock(log.mutex);
    log.urls.clear();
}

}  // namespace platform
