#include "app/App.h"

#include <stdlib.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/Player.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "shell/ShellTypes.h"
#include "tools/house_server/HouseServer.h"

namespace rumowana {

namespace fs = std::filesystem;

namespace {
constexpr const char* kStartScene = "boot";
}

const char* usageText() {
    return "usage: rumowana [--data DIR] [--server URL] [--script FILE] [--log] [--help]\n"
           "  --data DIR     keep the player's data in DIR (default: $XDG_DATA_HOME/rumowana,\n"
           "                 else ~/.local/share/rumowana)\n"
           "  --server URL   use that house server instead of starting one on loopback\n"
           "  --script FILE  run the commands of FILE; stops at the first that cannot be done\n"
           "                 (exit status 1, with the reason)\n"
           "  --seed N       seed the game's random draws (the ad networks drawn), for repeatable runs\n"
           "  --log          show the game's log\n"
           "  --help         this text; type help in the player for its commands\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == "--data") {
            if (!value(o.data)) return std::nullopt;
        } else if (a == "--server") {
            if (!value(o.server)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--seed") {
            std::string text;
            if (!value(text)) return std::nullopt;
            unsigned long n = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (ec != std::errc() || p != text.data() + text.size() || n > 0xFFFFFFFFul) {
                error = "--seed needs a whole number, not " + text;
                return std::nullopt;
            }
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--log") {
            o.log = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}

int runPlayer(const Options& options, std::istream& in, std::ostream& out, std::ostream& err, bool interactivePrompt) {
    std::unique_ptr<std::ifstream> script;
    if (!options.script.empty()) {
        script = std::make_unique<std::ifstream>(options.script);
        if (!*script) {
            err << "rumowana: cannot read the script " << options.script << "\n";
            return 1;
        }
    }

    std::unique_ptr<tools::HouseServer> server;
    try {
        fs::path data = options.data.empty() ? platform::Paths::dataFolder() : fs::path(options.data);
        fs::create_directories(data);
        platform::Paths::setDataFolder(data);
        platform::Prefs::open(data);
        platform::Settings::reload();
        if (options.log)
            platform::Log::setSink([&out](const platform::LogRecord& r) {
                out << "[" << platform::levelName(r.level) << "] " << r.text << "\n";
            });
        if (options.seed) platform::Random::seed(*options.seed);
        platform::Settings::ensureLocalCipher();
        if (options.server.empty()) {
            // The environment outranks the player's own setting, and would send the game elsewhere.
            if (const char* env = std::getenv("RUMOWANA_SERVER"); env && *env) {
                err << "rumowana: RUMOWANA_SERVER is ignored (use --server URL)\n";
                ::unsetenv("RUMOWANA_SERVER");
            }
            server = std::make_unique<tools::HouseServer>();
            server->start();
            platform::Settings::set("server", server->baseUrl());
        } else {
            // The game appends its paths to the base address.
            std::string base = options.server;
            if (base.back() != '/') base += '/';
            platform::Settings::set("server", base);
        }
    } catch (const std::exception& e) {
        err << "rumowana: " << e.what() << "\n";
        platform::Log::setSink({});
        return 1;
    }

    int status = 0;
    {
        platform::Engine engine;
        Player player(engine);
        if (server) player.reports = [s = server.get()] { return s->reports(); };
        try {
            registerShellTypes();
            engine.setBuildList(platform::SceneFile::readBuildList(platform::SceneFile::fileOf("build")));
        } catch (const std::exception& e) {
            err << "rumowana: " << e.what() << "\n";
            platform::Log::setSink({});
            return 1;
        }
        if (!engine.findEntry(kStartScene)) {
            err << "rumowana: the build list has no start scene \"" << kStartScene << "\"\n";
            platform::Log::setSink({});
            return 1;
        }
        engine.loadScene(kStartScene);
        Settled s = player.settle(0);
        if (!s.ended) out << "(start-up still running after " << player.settleCapSeconds << " s of game time)\n";

        status = script ? runScript(player, *script, options.script, out, err)
                        : runInteractive(player, in, out, interactivePrompt);
        out.flush();
    }
    platform::Log::setSink({});
    if (server) server->stop();
    return status;
}

}  // namespace rumowana
