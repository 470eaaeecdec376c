#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// One report the game sent (start-up and stage reports).
struct HouseReport {
    std::string path;                                         // "/tollen/i.php"
    std::string query;                                        // as sent, still percent-encoded
    std::vector<std::pair<std::string, std::string>> params;  // decoded, in the order sent
    std::string line() const;                                 // path, then "?" and the query when there is one
};

// The maker's house server on loopback: answers the configuration ("/tollen/c.php") and the hint document
// ("/tollen/h.php") enciphered with the shared pair, read from the documents folder at every request so
// edits show at once; a "c.raw" or "h.raw" there is served verbatim instead (for broken replies);
// records "/tollen/i.php" and "/tollen/stage.php" and answers "ok"; 404 otherwise.
class HouseServer {
public:
    struct Options {
        std::filesystem::path documents;  // holds c.xml and h.xml (or c.raw, h.raw); empty: Paths::assetsFolder() / "server"
        std::string key, iv;              // empty: the settings "cipher_key" and "cipher_iv" at start()
    };

    HouseServer();
    explicit HouseServer(Options options);
    ~HouseServer();  // stops
    HouseServer(const HouseServer&) = delete;
    HouseServer& operator=(const HouseServer&) = delete;

    // Listens on 127.0.0.1 (port 0: any free one) and returns the port. Throws std::runtime_error when the
    // pair is missing or not 32 bytes each, or the port cannot be taken; std::logic_error when running.
    int start(int port = 0);
    void stop();  // waits for the listener; safe to call twice
    bool running() const;
    int port() const;            // 0 when not running
    std::string baseUrl() const;  // "http://127.0.0.1:PORT/"

    std::vector<HouseReport> reports() const;  // thread-safe, in arrival order
    void clearReports();
    // Sees each report as it arrives, on a server thread. Set it before start().
    void setReportSink(std::function<void(const HouseReport&)> sink);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Splits a query ("a=1&b=%E3%81%82") into decoded pairs in order; "+" is a space.
std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& query);

}  // namespace tools
