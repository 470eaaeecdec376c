/*
 * Turns the command line into one whole run of the game. parseOptions() checks the arguments;
 * runPlayer() then prepares the process in a fixed order (folder lock, log, saved store, settings,
 * random draws, server), reads the build list, launches the engine and feeds it commands from a
 * script, a terminal or a pipe. Launching is a closure that restarts use again, so a relaunch gets
 * a new engine but keeps the server, the lock and the build list. Failures during set-up end with
 * status 1; after that the status comes from the command runner or the reload check.
 */
#include "app/App.h"

#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "ads/AdWakuVars.h"
#include "app/ExtraScenes.h"
#include "app/LineEditor.h"
#include "app/LogFile.h"
#include "app/Player.h"
#include "app/ReloadCheck.h"
#include "app/Relaunch.h"
#include "app/TestStage.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "stages/Rooms.h"
#include "stages/StageTypes.h"
#include "tools/house_server/HouseServer.h"

namespace rumowana {

namespace fs = std::filesystem;

namespace {
// runPlayer() refuses to start when the build list lacks this scene, and each launch loads it
// first.
constexpr const char* kStartScene = "boot";

// One launch of the game: the engine and the player's hands on it.
struct Game {
    // Declared before the player, which is built from it: members are destroyed in reverse order,
    // so the player goes while the engine still exists.
    platform::Engine engine;
    Player player{engine};
};

bool isFolder(const std::string& path) {
    std::error_code ec;
    // This form does not throw: a path that is missing or cannot be examined counts as no folder.
    return fs::is_directory(path, ec);
}
}  // namespace

// Kept by hand beside parseOptions(): an option added there has to be written here too.
const char* usageText() {
    return "usage: rumowana [--data DIR] [--server URL | --documents DIR] [--scenes DIR] [--script FILE]\n"
           "                [--seed N] [--ad-draw N] [--log] [--quiet] [--timing] [--help]\n"
           "  --data DIR       keep the player's data in DIR (default: $XDG_DATA_HOME/rumowana,\n"
           "                   else ~/.local/share/rumowana)\n"
           "  --server URL     use that house server instead of starting one on loopback\n"
           "  --documents DIR  the house server the player starts serves DIR's documents, not assets/server:\n"
           "                   c.xml and h.xml enciphered, or c.raw and h.raw as they stand\n"
           "  --scenes DIR     extra scenes (test stages): DIR/build.xml is appended to the build list and\n"
           "                   scene files are looked for in DIR first\n"
           "  --script FILE    run the commands of FILE; stops at the first that cannot be done\n"
           "                   (exit status 1, with the reason)\n"
           "  --seed N         seed the game's random draws (the ad networks drawn too), for repeatable runs\n"
           "  --ad-draw N      every ad frame draws N (0..99) to pick its network: with the shipped rates\n"
           "                   0 to 49 give nend, 50 to 99 iron\n"
           "  --log            show the game's whole log on the terminal (without it: warnings and errors,\n"
           "                   one line each); the whole log is always kept in DATA/logs/rumowana.log\n"
           "  --quiet          input that is no terminal gets only the answers to its commands, not the list\n"
           "                   of what can be tapped after each one\n"
           "  --reload-check ROOM  with --script: at each step the script saves while ROOM is set up, keep\n"
           "                   what the room shows and the saved store; after the script, launch the game on\n"
           "                   each kept store, enter ROOM and tell each name that shows otherwise\n"
           "  --timing         at the end print \"game time: S s\", the game time played (all launches)\n"
           "  --help           this text; type help in the player for its commands\n";
}

// Goes through the arguments once and stops at the first bad one. A repeated option overwrites its
// earlier value. Combinations are checked after the loop, so the order of the options does not
// matter.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i onto it, so the loop passes over it. An
        // empty value is refused because an empty string in Options means the option was not
        // given. A value that begins with dashes is taken as it stands: --data --log gives a
        // folder named --log.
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
        } else if (a == "--documents") {
            if (!value(o.documents)) return std::nullopt;
        } else if (a == "--scenes") {
            if (!value(o.scenes)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--seed") {
            std::string text;
            if (!value(text)) return std::nullopt;
            unsigned long n = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // The whole text must be the number: for "12x" p stops before the end, and "-1" is no
            // unsigned number. The upper limit is tested because unsigned long may hold more than
            // the seed's type.
            if (ec != std::errc() || p != text.data() + text.size() || n > 0xFFFFFFFFul) {
                error = "--seed needs a whole number, not " + text;
                return std::nullopt;
            }
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--ad-draw") {
            std::string text;
            if (!value(text)) return std::nullopt;
            int n = -1;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // "-5" does parse here, as n is signed, and is turned away by the range, as is "100".
            if (ec != std::errc() || p != text.data() + text.size() || n < 0 || n > 99) {
                error = "--ad-draw needs a whole number from 0 to 99, not " + text;
                return std::nullopt;
            }
            o.adDraw = n;
        } else if (a == "--log") {
            o.log = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--reload-check") {
            if (!value(o.reloadCheck)) return std::nullopt;
        } else if (a == "--timing") {
            o.timing = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if (!o.documents.empty() && !o.server.empty()) {
        error = "--documents is for the house server the player starts; it cannot go with --server";
        return std::nullopt;
    }
    if (!o.reloadCheck.empty() && o.script.empty()) {
        error = "--reload-check checks the steps of a script: give it one with --script";
        return std::nullopt;
    }
    // Refused now, since the replay that needs the room comes only after the whole script has been
    // played.
    if (!o.reloadCheck.empty() && !stagekit::findRoom(o.reloadCheck)) {
        error = "--reload-check needs a room, not " + o.reloadCheck;
        return std::nullopt;
    }
    return o;
}

int runPlayer(const Options& options, std::istream& in, std::ostream& out, std::ostream& err, bool terminal) {
    // Opened before anything in the process or the data folder is touched, so a wrong path can
    // simply return, with nothing to undo.
    std::unique_ptr<std::ifstream> script;
    if (!options.script.empty()) {
        script = std::make_unique<std::ifstream>(options.script);
        if (!*script) {
            err << "rumowana: cannot read the script " << options.script << "\n";
            return 1;
        }
    }
    for (const auto& [option, folder] : {std::pair{"--documents", options.documents}, std::pair{"--scenes", options.scenes}})
        if (!folder.empty() && !isFolder(folder)) {
            err << "rumowana: " << option << " " << folder << " is not a folder\n";
            return 1;
        }

    // What this run puts into the process goes with it (the player also runs inside tests).
    auto forget = [] {
        // The sink refers to the caller's out, so one left installed could write to a stream that
        // no longer exists.
        platform::Log::setSink({});
        com::zelkora::ad::枠情報::抽選の乱数 = {};
    };
    forgetProcessState();  // a launch starts from nothing, also a second one in the same process
    std::unique_ptr<tools::HouseServer> server;
    std::unique_ptr<platform::FolderLock> lock;  // held to the end of the run
    fs::path data;
    try {
        data = options.data.empty() ? platform::Paths::dataFolder() : fs::path(options.data);
        // A folder that cannot be made is noted here instead of thrown, because the game can still
        // be played without saving.
        std::error_code uncreated;
        platform::Paths::setDataFolder(data, uncreated);
        // Before anything in the folder is read or written: a second player would overwrite this one's saves.
        lock = std::make_unique<platform::FolderLock>(data);
        // Busy ends the run. Unavailable only earns a warning further down, once the log that
        // carries it is set up.
        if (lock->status() == platform::FolderLock::Busy) {
            err << "rumowana: the data folder " << data.string() << " is in use by another player; "
                << "end that one first, or give another folder with --data\n";
            forget();
            return 1;
        }
        // The file keeps every line; the terminal shows what a person needs, or all with --log.
        auto file = std::make_shared<RotatingLogFile>(logFileIn(data), RotatingLogFile::kMaxBytes, RotatingLogFile::kKeep);
        // The sink shares ownership of the log file, which therefore stays open until forget()
        // takes the sink away.
        platform::Log::setSink([file, &out, all = options.log](const platform::LogRecord& r) {
            file->write(r);
            if (auto line = terminalLine(r, all)) out << *line << "\n";
        });
        // Reported only once the sink is in place, so that trouble with the log files can reach
        // the terminal too.
        for (const std::string& trouble : file->trouble()) platform::Log::error(trouble);
        // Warns only about a folder that exists and can be written to: elsewhere a second player
        // could not overwrite anything.
        if (lock->status() == platform::FolderLock::Unavailable && !uncreated && ::access(data.c_str(), W_OK) == 0)
            platform::Log::warning("the data folder " + data.string() + " cannot be locked (" + lock->why() +
                                   "): a second player on it would overwrite this one's saves");
        platform::Prefs::open(data);
        if (uncreated) {
            // The game goes on with nothing kept; the store's first failure says so, once and now.
            try {
                platform::Prefs::save();
            } catch (const platform::PrefsWriteError&) {
            }
        }
        platform::Settings::reload();
        if (options.seed) platform::Random::seed(*options.seed);
        // The ad manager draws from the clock unless told otherwise.
        using com::zelkora::ad::枠情報;
        // With both options given, --ad-draw fixes the ad frames' draw while --seed still governs
        // the others. With --seed alone the ad draw takes its numbers from the same seeded source
        // as the game, so ad frames shift the draws that follow them.
        if (options.adDraw) 枠情報::抽選の乱数 = [n = *options.adDraw] { return n; };
        else if (options.seed) 枠情報::抽選の乱数 = [] { return platform::Random::range(0, 100); };
        platform::Settings::ensureLocalCipher();
        if (options.server.empty()) {
            // The environment outranks the player's own setting, and would send the game elsewhere.
            if (const char* env = std::getenv("RUMOWANA_SERVER"); env && *env) {
                err << "rumowana: RUMOWANA_SERVER is ignored (use --server URL)\n";
                ::unsetenv("RUMOWANA_SERVER");
            }
            tools::HouseServer::Options house;
            house.documents = options.documents;
            server = std::make_unique<tools::HouseServer>(house);
            server->start();
            // Set after start(), so the game is not pointed at a server that does not run yet.
            platform::Settings::set("server", server->baseUrl());
        } else {
            // The game appends its paths to the base address.
            std::string base = options.server;
            // back() needs a non-empty string, which this branch guarantees. A base that already
            // ends in a slash stays as it is.
            if (base.back() != '/') base += '/';
            platform::Settings::set("server", base);
        }
    } catch (const std::exception& e) {
        err << "rumowana: " << e.what() << "\n";
        // Undoes the sink and the ad draw; the server and the lock are released by their pointers.
        forget();
        return 1;
    }

    std::vector<platform::SceneEntry> buildList;
    try {
        registerStageTypes();  // the shell's types too
        buildList = platform::SceneFile::readBuildList(platform::SceneFile::fileOf("build"));
        if (!options.scenes.empty()) {
            registerTestStage();
            const fs::path extraList = fs::path(options.scenes) / "build.xml";
            if (!fs::is_regular_file(extraList)) throw std::runtime_error("--scenes " + options.scenes + " holds no build.xml");
            std::string why;
            // The list is moved into the call and holds nothing dependable until the joined one is
            // assigned. When the two cannot be joined, why has the reason and the throw takes it
            // to the message below.
            auto joined = appendBuildList(std::move(buildList), platform::SceneFile::readBuildList(extraList), why);
            if (!joined) throw std::runtime_error(why);
            buildList = std::move(*joined);
        }
    } catch (const std::exception& e) {
        err << "rumowana: " << e.what() << "\n";
        forget();
        return 1;
    }
    // Tested after the joining, so the start scene may come from either list.
    bool hasStart = false;
    for (auto& e : buildList) hasStart = hasStart || e.name == kStartScene;
    if (!hasStart) {
        err << "rumowana: the build list has no start scene \"" << kStartScene << "\"\n";
        forget();
        return 1;
    }

    // Held by pointer so that a restart can destroy one launch completely before it builds the
    // next.
    std::unique_ptr<Game> game;
    double played = 0;  // the game time of the launches torn down
    // Builds a fresh game and runs it until start-up has settled. The build list and the scene
    // builder have to be in place before loadScene() asks for the start scene. The returned player
    // belongs to game: the next restart destroys it, and callers must go on with the pointer they
    // get then.
    auto launch = [&]() -> Player* {
        game = std::make_unique<Game>();
        // A bare pointer is enough: at the end of the run the game is destroyed before the server
        // is stopped.
        if (server) game->player.reports = [s = server.get()] { return s->reports(); };
        game->engine.setBuildList(buildList);
        if (!options.scenes.empty()) game->engine.setSceneBuilder(extraSceneBuilder(options.scenes));
        game->player.tellChanges = true;
        game->engine.loadScene(kStartScene);
        Settled s = game->player.settle(0);
        if (!s.ended) out << "(start-up still running after " << game->player.settleCapSeconds << " s of game time)\n";
        return &game->player;
    };
    // As the app killed and launched again: what was not saved is gone, the log starts afresh.
    Restarter restart = [&](std::ostream&) -> Player* {
        // Read before the engine goes. Launches of 40 s and 25 s followed by a last one of 10 s
        // make 75 s, the last being added at the end of the run.
        if (game) played += game->engine.time();
        // The old game is torn down first, while the process state and the store it was using are
        // still there.
        game.reset();
        forgetProcessState();
        platform::Prefs::close();
        platform::Prefs::open(data);
        platform::Log::clear();
        // Seeded again, so each launch begins with the same draws instead of carrying on where the
        // last one stopped.
        if (options.seed) platform::Random::seed(*options.seed);
        return launch();
    };

    Player* first = launch();
    int status = 0;
    if (script && !options.reloadCheck.empty()) {
        // The check is called after the script's steps with the player, the line and its text, and
        // is given the path of the store it has to keep.
        ReloadCheck check(options.reloadCheck, data / "playerprefs.xml");
        status = runScript(*first, *script, options.script, out, err, restart,
                           [&check](Player& p, int line, const std::string& text) { check.after(p, line, text); });
        // Replayed only after a script that succeeded; a difference found then turns the status
        // into 1. The replay restarts the game, so first must not be used after it.
        if (status == 0 && !check.replay(restart, out)) status = 1;
    } else if (script) {
        status = runScript(*first, *script, options.script, out, err, restart);
    } else if (terminal) {
        EditedLines lines;
        status = runInteractive(*first, lines, out, true, restart);
    } else {
        // Piped input gets the terminal's answers, the list of what can be tapped included, without
        // the prompt.
        StreamLines lines(in, out, false);
        status = runInteractive(*first, lines, out, !options.quiet, restart);
    }
    if (game) played += game->engine.time();
    if (options.timing) out << "game time: " << played << " s\n";
    out.flush();
    // The game ends while the log and the server still work; only then is the sink removed and the
    // server stopped.
    game.reset();
    forget();
    if (server) server->stop();
    return status;
}

}  // namespace rumowana
