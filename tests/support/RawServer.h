#pragma once
// A loopback server that answers byte by byte as a test says: slow drips, bodies cut short,
// lying lengths. Each path has its answer: a list of pieces, each sent after its pause; the
// connection is closed after the last one.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ClosedPort.h"

namespace testsupport {

class RawServer {
public:
    struct Piece {
        std::chrono::milliseconds pause;
        std::string bytes;
    };
    using Answer = std::vector<Piece>;

    explicit RawServer(std::map<std::string, Answer> answers) : answers_(std::move(answers)) {
        listener_ = boundLoopbackSocket(port_);
        ::listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // A whole reply head with that status and headers, then the body as one piece.
    static Answer reply(int status, const std::string& headers, const std::string& body) {
        return {{std::chrono::milliseconds(0),
                 "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\n" + headers + "\r\n" + body}};
    }

    // True once the answer of that path went out whole: a client that gave up before leaves it false.
    bool sentWhole(const std::string& path) const {
        std::lock_guard lock(mutex_);
        return whole_.count(path) > 0;
    }

private:
    // False when the server stops or the client has closed its end.
    bool pause(std::chrono::milliseconds ms, int fd) {
        const auto until = std::chrono::steady_clock::now() + ms;
        while (std::chrono::steady_clock::now() < until) {
            if (stop_) return false;
            pollfd c{fd, POLLRDHUP, 0};
            if (::poll(&c, 1, 5) > 0 && (c.revents & (POLLRDHUP | POLLHUP | POLLERR))) return false;
        }
        return true;
    }

    // One connection at a time is enough for the tests; stop, or a client that left, ends a drip at
    // its next pause.
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::string request;
            char buf[1024];
            for (int i = 0; i < 200 && request.find("\r\n\r\n") == std::string::npos && !stop_; ++i) {
                pollfd c{fd, POLLIN, 0};
                if (::poll(&c, 1, 20) <= 0) continue;
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            const size_t start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find_first_of(" ?", start) - start);
            auto it = answers_.find(path);
            if (it != answers_.end()) {
                size_t sent = 0;
                for (const Piece& piece : it->second) {
                    if (!pause(piece.pause, fd)) break;
                    if (::send(fd, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL) < 0) break;
                    ++sent;
                }
                if (sent == it->second.size()) {
                    std::lock_guard lock(mutex_);
                    whole_.insert(path);
                }
            }
            ::close(fd);
        }
    }

    const std::map<std::string, Answer> answers_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::set<std::string> whole_;
    std::thread thread_;
};

}  // namespace testsupport
