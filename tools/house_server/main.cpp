// The local house server: serves the configuration and hint documents enciphered with this machine's
// pair (made on first use in the data folder's settings.conf) and records the game's reports.
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tools/house_server/HouseServer.h"

namespace {

void usage(std::ostream& out) {
    out << "usage: house_server [--port N] [--data DIR] [--documents DIR] [--reports]\n"
           "  --port N         port on 127.0.0.1 (default 0: any free port)\n"
           "  --data DIR       data folder holding settings.conf (default: the game's data folder)\n"
           "  --documents DIR  folder of c.xml and h.xml (default: assets/server)\n"
           "  --reports        print each report as it arrives: \"report /tollen/i.php?...\"\n";
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    bool printReports = false;
    tools::HouseServer::Options options;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Takes the word after the option and advances i past it, so the loop's own ++i lands
            // on the next option. With "--port" as the last argument it throws instead of reading
            // past the end.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
                return argv[++i];
            };
            if (arg == "--port") {
                const std::string v = value();
                size_t used = 0;
                port = std::stoi(v, &used);
                // std::stoi stops at the first character it can't use: "80x" gives 80 with used 2
                // against a size of 3, and is refused. Text with no number makes stoi throw, which
                // ends in the same handler below.
                if (used != v.size() || port < 0 || port > 65535) throw std::invalid_argument("bad port " + v);
            } else if (arg == "--data") {
                platform::Paths::setDataFolder(value());
            } else if (arg == "--documents") {
                options.documents = value();
            } else if (arg == "--reports") {
                printReports = true;
            } else if (arg == "--help" || arg == "-h") {
                usage(std::cout);
                return 0;
            } else {
                throw std::invalid_argument("unknown option " + arg);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "house_server: " << e.what() << "\n";
        usage(std::cerr);
        // 2 means a bad command line; a failed start returns 1.
        return 2;
    }

    platform::Log::setSink([](const platform::LogRecord& r) {
        std::cerr << platform::levelName(r.level) << ": " << r.text << "\n";
    });

    // Signals are taken by sigwait below, not by whichever server thread happens to run.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Must come before start(): new threads inherit this mask, and a thread with SIGTERM unblocked
    // would let the default action end the process before stop() runs.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Declared before the server so that it outlives it, since the sink holds a reference to it.
    std::mutex outMutex;
    tools::HouseServer server(options);
    if (printReports)
        server.setReportSink([&outMutex](const tools::HouseReport& r) {
            std::lock_guard lock(outMutex);
            std::cout << "report " << r.line() << std::endl;
        });
    try {
        // Comes before start(), which reads the pair from the settings because options leaves key
        // and iv empty.
        platform::Settings::ensureLocalCipher();
        const int bound = server.start(port);
        // Reports can arrive as soon as start() returns, so this line shares the sink's lock to
        // stay whole.
        std::lock_guard lock(outMutex);
        std::cout << "house server on http://127.0.0.1:" << bound << "/" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "house_server: " << e.what() << "\n";
        return 1;
    }

    int signal = 0;
    // A signal that came during start-up is still pending and makes this return at once.
    sigwait(&stopSignals, &signal);
    server.stop();
    return 0;
}
