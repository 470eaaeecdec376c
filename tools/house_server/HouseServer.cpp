/*
 * Serves configuration and hint documents to the game over loopback HTTP and records the reports
 * it sends. start() settles the folder and the cipher pair, registers the routes, binds the port
 * and hands the listening to a thread of its own. Request handlers run on the HTTP library's
 * threads and work on the shared Impl, where a mutex guards the reports and the sink. stop() ends
 * the listening and joins the thread, while recorded reports stay until they are cleared.
 */
#include "tools/house_server/HouseServer.h"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "framework/net/Crypt.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace tools {
namespace {

constexpr const char* kHost = "127.0.0.1";

// Returns -1 for anything but a hex digit, which the decoder uses to recognise a broken escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A broken escape stays as it came: the report shows what was sent.
std::string decodeComponent(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            // Two digits make one byte: %41 gives 4 * 16 + 1 = 65, the letter A. A character
            // outside ASCII comes from several escapes in a row, so %E3%81%82 gives the three
            // bytes of あ.
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            // Skips the two digits; the loop's own increment passes the percent sign.
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

// Splits before decoding, so an encoded & or = inside a value does not cut it. Order and repeated
// names are kept and empty parts are dropped: a=1&&b gives (a, 1) and (b, empty).
std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& query) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    // When the last part ends at query.size(), at becomes one more than that and the loop stops.
    // An empty query makes one pass with an empty part and yields nothing.
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        std::string_view part(query.data() + at, end - at);
        if (!part.empty()) {
            // Only the first equals sign separates, so a=b=c gives the name a and the value b=c.
            size_t eq = part.find('=');
            if (eq == std::string_view::npos)
                out.emplace_back(decodeComponent(part), "");
            else
                out.emplace_back(decodeComponent(part.substr(0, eq)), decodeComponent(part.substr(eq + 1)));
        }
        at = end + 1;
    }
    return out;
}

std::string HouseReport::line() const { return query.empty() ? path : path + "?" + query; }

struct HouseServer::Impl {
    Options options;
    std::filesystem::path documents;
    std::string key, iv;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    int port = 0;

    // Guards reports and sink. The folder and the cipher pair need no lock, since start() writes
    // them before the listening thread exists.
    mutable std::mutex mutex;
    std::vector<HouseReport> reports;
    std::function<void(const HouseReport&)> sink;

    // "c" serves c.raw as it stands when the folder holds one (a broken reply for the game's
    // failure paths), else c.xml enciphered.
    void serveDocument(const std::string& stem, httplib::Response& res) const {
        // Files are read afresh for each request, so an edit shows in the next reply without a
        // restart.
        if (auto raw = platform::readFile(documents / (stem + ".raw"))) {
            res.set_content(*raw, "text/plain");
            return;
        }
        auto text = platform::readFile(documents / (stem + ".xml"));
        if (!text) {
            res.status = 500;
            res.set_content("missing document " + stem + ".xml\n", "text/plain");
            return;
        }
        res.set_content(com::zelkora::Crypt::encrypt(*text, key, iv), "text/plain");
    }

    void record(const httplib::Request& req, httplib::Response& res) {
        HouseReport report;
        report.path = req.path;
        // The query is cut from the request target to keep it as it was sent, escapes included.
        auto q = req.target.find('?');
        if (q != std::string::npos) report.query = req.target.substr(q + 1);
        report.params = parseQuery(report.query);
        std::function<void(const HouseReport&)> seen;
        {
            std::lock_guard lock(mutex);
            reports.push_back(report);
            // The sink is copied under the lock and called after it is released, so it may itself
            // call reports() or clearReports() without a deadlock. Reports arriving together can
            // therefore call it at the same time, and it must do its own locking.
            seen = sink;
        }
        if (seen) seen(report);
        res.set_content("ok", "text/plain");
    }
};

HouseServer::HouseServer() : HouseServer(Options{}) {}
HouseServer::HouseServer(Options options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }
// The handlers refer to Impl and the thread must be joined, so the server is stopped before the
// members go.
HouseServer::~HouseServer() { stop(); }

int HouseServer::start(int port) {
    Impl& m = *impl_;
    if (m.server) throw std::logic_error("the house server is running already");
    // Empty options are filled in at each start, and the key and the iv fall back separately, so
    // one may come from the options and the other from the settings.
    m.documents = m.options.documents.empty() ? platform::Paths::assetsFolder() / "server" : m.options.documents;
    m.key = m.options.key.empty() ? platform::Settings::get("cipher_key") : m.options.key;
    m.iv = m.options.iv.empty() ? platform::Settings::get("cipher_iv") : m.options.iv;
    if (m.key.size() != 32 || m.iv.size() != 32)
        throw std::runtime_error("house server: cipher_key and cipher_iv must be set, 32 characters each");

    auto server = std::make_unique<httplib::Server>();
    // Impl lives on the heap behind a pointer, so the reference held by the handlers stays valid
    // while the server runs.
    server->Get("/tollen/c.php", [&m](const httplib::Request&, httplib::Response& res) { m.serveDocument("c", res); });
    server->Get("/tollen/h.php", [&m](const httplib::Request&, httplib::Response& res) { m.serveDocument("h", res); });
    server->Get("/tollen/i.php", [&m](const httplib::Request& req, httplib::Response& res) { m.record(req, res); });
    server->Get("/tollen/stage.php", [&m](const httplib::Request& req, httplib::Response& res) { m.record(req, res); });

    int bound = -1;
    if (port == 0)
        bound = server->bind_to_any_port(kHost);
    else if (server->bind_to_port(kHost, port))
        bound = port;
    // Nothing has been stored in m.server yet, so after this exception the object still counts as
    // stopped and start() may be called again.
    if (bound <= 0) throw std::runtime_error("house server: cannot listen on " + std::string(kHost) + ":" + std::to_string(port));

    // The thread uses a plain pointer because ownership moves into Impl below; the server object
    // itself stays where it is.
    httplib::Server* raw = server.get();
    m.listener = std::thread([raw] { raw->listen_after_bind(); });
    // stop() before the listener runs would be missed by the server and leave the thread waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!raw->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m.server = std::move(server);
    m.port = bound;
    return bound;
}

void HouseServer::stop() {
    Impl& m = *impl_;
    if (!m.server) return;
    // The order is fixed: stop() ends the listening call, join() waits for the thread, and only
    // then may the server it was using be destroyed.
    m.server->stop();
    if (m.listener.joinable()) m.listener.join();
    m.server.reset();
    m.port = 0;
}

bool HouseServer::running() const { return impl_->server != nullptr; }
int HouseServer::port() const { return impl_->port; }
// The port is 0 while the server is stopped, so the address is of use only between start() and
// stop().
std::string HouseServer::baseUrl() const { return "http://" + std::string(kHost) + ":" + std::to_string(impl_->port) + "/"; }

std::vector<HouseReport> HouseServer::reports() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy made under the lock, so the caller can go through it while new reports
    // arrive.
    return impl_->reports;
}

void HouseServer::clearReports() {
    std::lock_guard lock(impl_->mutex);
    impl_->reports.clear();
}

void HouseServer::setReportSink(std::function<void(const HouseReport&)> sink) {
    std::lock_guard lock(impl_->mutex);
    impl_->sink = std::move(sink);
}

}  // namespace tools
