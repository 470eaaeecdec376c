// A walkthrough killed with SIGKILL at seeded points of its own progress: after each kill the store
// loads, holds a state the game had on disk (the reference run's trace), and the next start reaches
// the title without an error.
//   kill_walkthrough reference PLAYER TRACE_MODULE SCRIPT WORK   the uncut run, traced and timed
//   kill_walkthrough kill PLAYER SCRIPT TITLE_SCRIPT WORK CASE   one kill, its moment seeded by CASE
//   kill_walkthrough rooms PLAYER SCRIPT TITLE_SCRIPT WORK CASE PER
//                         a kill of a whole-game script: PER cases to each room's stretch of it,
//                         and after the next start continue and the select lead back into the room
//   kill_walkthrough summary WORK...                             how many kills landed mid-run
// A kill case feeds the script to the player through a FIFO, up to the command it kills in, and keeps
// the FIFO open: the player cannot end before the kill, so every case kills mid-run. The moment is
// the start of that command (the one before it has printed its result) and a pause into it, both
// from a seeded moment of the reference run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Base64.h"
#include "platform/Log.h"
#include "platform/Nrbf.h"
#include "platform/Prefs.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kState = "zelkoradata_0";
// Far past any walkthrough's time on a loaded machine: only a hung player reaches it.
constexpr auto kPatience = std::chrono::seconds(50);

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "FAIL: " << why << "\n";
    std::exit(1);
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The script's lines, which of them are commands (as the player skips blank lines and comments),
// and the options of its first "#!" line.
struct Script {
    std::vector<std::string> lines;
    std::vector<size_t> commands;  // indices into lines
    std::vector<std::string> options;
};

Script readScript(const fs::path& file) {
    Script s;
    std::istringstream in(readAll(file));
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (s.lines.empty() && line.starts_with("#!")) {
            std::istringstream words(line.substr(2));
            for (std::string w; words >> w;) s.options.push_back(w);
        }
        if (first != std::string::npos && line[first] != '#') s.commands.push_back(s.lines.size());
        s.lines.push_back(line);
    }
    if (s.commands.empty()) fail(file.string() + " holds no command");
    bool seeded = false;
    for (auto& o : s.options) seeded = seeded || o == "--seed";
    if (!seeded) s.options.insert(s.options.end(), {"--seed", "1"});
    return s;
}

// Starts the player; its output goes to outFile, or to the pipe `outFd` when outFile is empty.
pid_t start(const std::vector<std::string>& args, const fs::path& outFile, const std::vector<std::string>& extraEnv = {},
            int outFd = -1) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText(extraEnv);
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) fail("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int finish(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::optional<int> ended(pid_t pid) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) return status;
    return std::nullopt;
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

std::vector<std::string> playerArgs(const std::string& player, const fs::path& data, const Script& s, const std::string& script) {
    std::vector<std::string> args{player, "--data", data.string()};
    args.insert(args.end(), s.options.begin(), s.options.end());
    args.insert(args.end(), {"--script", script});
    return args;
}

// Counts the player's echoes of commands ("> " at a line's start) in what it printed.
class Echoes {
public:
    void feed(const std::string& bytes) {
        for (char c : bytes) {
            if (lineStart_ && c == '>') pending_ = true;
            else if (pending_ && c == ' ') ++count_;
            if (c != '>') pending_ = false;
            lineStart_ = c == '\n';
        }
    }
    size_t count() const { return count_; }

private:
    bool lineStart_ = true, pending_ = false;
    size_t count_ = 0;
};

// A state as its pairs in order: the stored form also counts the changes behind it, and the number
// of times a value was set again depends on when downloads arrive.
std::string pairsOf(const std::string& text, const std::string& label) {
    const auto bytes = platform::base64Decode(text);
    if (!bytes) fail(label + ": the state is not Base64");
    std::optional<platform::NetDictionary> read;
    try {
        read = platform::nrbf::readStringDictionary(*bytes);
    } catch (const std::exception& e) {
        fail(label + ": the state does not read: " + e.what());
    }
    if (!read) fail(label + ": the state is null");
    std::string out;
    for (const auto& e : *read) out += e.key + "[" + e.value + "]\n";
    return out;
}

// The states of every store generation the trace holds. The uncut run keeps them in "states" once
// read (each followed by a record separator), so that the cases need not read the trace again.
std::set<std::string> tracedStates(const fs::path& work) {
    if (fs::exists(work / "states")) {
        const std::string kept = readAll(work / "states");
        std::set<std::string> states;
        for (size_t at = 0, end; (end = kept.find('\x1e', at)) != std::string::npos; at = end + 1)
            states.insert(kept.substr(at, end - at));
        if (!states.empty()) return states;
    }
    const std::string trace = readAll(work / "trace");
    std::set<std::string> states;
    size_t at = 0;
    const fs::path one = work / ("generation-" + std::to_string(getpid()) + ".xml");  // cases run at once
    for (size_t end; (end = trace.find("\n\x1e\n", at)) != std::string::npos; at = end + 3) {
        std::ofstream(one, std::ios::binary) << trace.substr(at, end - at);
        platform::PrefsStore store(one);
        if (store.hasKey(kState)) states.insert(pairsOf(store.getString(kState), "the trace"));
    }
    fs::remove(one);
    if (states.empty()) fail("the reference run saved no state");
    return states;
}

void checkStore(const fs::path& data, const std::set<std::string>& states, const std::string& label) {
    platform::Log::clear();
    const fs::path file = data / "playerprefs.xml";
    if (fs::exists(file)) {
        platform::PrefsStore store(file);
        for (auto& r : platform::Log::records())
            if (r.level == platform::LogLevel::Error) fail(label + ": the store does not load: " + r.text);
        if (store.hasKey(kState)) {
            const std::string pairs = pairsOf(store.getString(kState), label);
            if (!states.count(pairs)) fail(label + ": the store holds a state the game never had:\n" + pairs);
        }
    }
    for (auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().find(".unreadable") != std::string::npos)
            fail(label + ": a copy of an unreadable store was kept: " + entry.path().string());
}

// The player on a script it reads from a FIFO, fed a command at a time; what it prints is read
// through a pipe (and kept in a file), counting its echoes of the commands it has done.
class Run {
public:
    Run(const std::string& player, const fs::path& data, const Script& script, const fs::path& fifo, const fs::path& outFile,
        const std::vector<std::string>& env = {})
        : script_(script), fifoPath_(fifo), outFile_(outFile), kept_(outFile, std::ios::binary) {
        fs::remove(fifo);
        if (mkfifo(fifo.c_str(), 0600) != 0) fail("cannot make the FIFO " + fifo.string());
        // Read and write: the open does not wait for the player, and the player sees no end until
        // the FIFO is closed here.
        fifo_ = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fifo_ < 0) fail("cannot open the FIFO");
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) fail("no pipe");  // the player holds only its own ends
        pid_ = start(playerArgs(player, data, script, fifo.string()), {}, env, out[1]);
        ::close(out[1]);
        out_ = out[0];
    }
    ~Run() {
        if (fifo_ >= 0) ::close(fifo_);
        if (out_ >= 0) ::close(out_);
        fs::remove(fifoPath_);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Hands the player the script's lines up to and including command n (1-based).
    void send(size_t n) {
        std::string text;
        for (; sent_ <= script_.commands[n - 1]; ++sent_) text += script_.lines[sent_] + "\n";
        size_t at = 0;
        const auto until = Clock::now() + kPatience;
        while (at < text.size()) {
            const ssize_t got = write(fifo_, text.data() + at, text.size() - at);
            if (got > 0) {
                at += static_cast<size_t>(got);
                continue;
            }
            if (got < 0 && errno != EAGAIN && errno != EINTR) fail("cannot write the script to the player");
            readSome(1);
            if (Clock::now() > until) fail("the player read no more of its script; see " + outFile_.string());
        }
    }
    // Reads what the player prints until it has done n commands.
    void awaitDone(size_t n) {
        const auto until = Clock::now() + kPatience;
        while (echoes_.count() < n) {
            if (!readSome(20)) {
                if (auto status = ended(pid_)) fail("the player ended before the kill (" + describe(*status) + "); see " + outFile_.string());
                if (Clock::now() > until) fail("the player did not get that far; see " + outFile_.string());
            }
        }
    }
    // The end of the script: the player finishes and exits.
    int close() {
        ::close(fifo_);
        fifo_ = -1;
        while (readSome(-1)) {
        }
        return finish(pid_);
    }
    // A kill now; the status, and then everything it had printed is read.
    int kill() {
        ::kill(pid_, SIGKILL);
        const int status = finish(pid_);
        while (readSome(0)) {
        }
        return status;
    }
    size_t done() const { return echoes_.count(); }

private:
    // False when nothing came within `ms` (or the pipe ended).
    bool readSome(int ms) {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        char buffer[65536];
        const ssize_t got = read(out_, buffer, sizeof buffer);
        if (got <= 0) return false;
        kept_.write(buffer, got);
        kept_.flush();
        echoes_.feed(std::string(buffer, static_cast<size_t>(got)));
        return true;
    }

    const Script& script_;
    fs::path fifoPath_, outFile_;
    std::ofstream kept_;
    int fifo_ = -1, out_ = -1;
    pid_t pid_ = 0;
    size_t sent_ = 0;
    Echoes echoes_;
};

// The uncut run, fed a command at a time: its trace of stored states, and how long each command
// took from being handed over to its result.
void reference(const std::string& player, const std::string& module, const std::string& scriptFile, const fs::path& work) {
    const Script script = readScript(scriptFile);
    fs::remove_all(work);
    fs::create_directories(work / "data");
    const auto begin = Clock::now();
    std::vector<long long> micros;
    int status = 0;
    {
        Run run(player, work / "data", script, work / "reference.fifo", work / "reference.out",
                {"LD_PRELOAD=" + module, "RUMOWANA_SAVE_TRACE=" + (work / "trace").string()});
        for (size_t n = 1; n <= script.commands.size(); ++n) {
            const auto handed = Clock::now();
            run.send(n);
            run.awaitDone(n);
            micros.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - handed).count());
        }
        status = run.close();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the uncut walkthrough failed; see " + (work / "reference.out").string());
    std::ofstream times(work / "times");
    for (long long m : micros) times << m << "\n";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
    const std::set<std::string> states = tracedStates(work);
    {
        std::ofstream kept(work / "states.new", std::ios::binary);
        for (const std::string& st : states) kept << st << '\x1e';
    }
    fs::rename(work / "states.new", work / "states");
    std::cout << "uncut run: " << ms << " ms, " << micros.size() << " commands, " << states.size() << " states\n";
}

std::vector<long long> commandTimes(const fs::path& work, const Script& script) {
    std::vector<long long> times;
    std::ifstream in(work / "times");
    for (long long m; in >> m;) times.push_back(m);
    if (times.size() != script.commands.size()) fail("no timing of the uncut run's commands");
    return times;
}

// A moment of the uncut run within commands [first, last) (0-based), drawn evenly over their time,
// told as the command it fell in (1-based) and how far into it: commands that take long
// (animations, saves) get their share of the kills.
std::pair<size_t, long long> drawMoment(const std::vector<long long>& times, size_t first, size_t last, int caseNumber) {
    std::mt19937 random(static_cast<unsigned>(1400 + caseNumber));
    long long total = 0;
    for (size_t i = first; i < last; ++i) total += times[i];
    long long into = std::uniform_int_distribution<long long>(0, total)(random);
    size_t command = first + 1;
    for (; command < last && into > times[command - 1]; ++command) into -= times[command - 1];
    return {command, std::min(into, times[command - 1])};
}

// The value of a key in a state's pairs ("key[value]" lines); empty when it is absent.
std::optional<std::string> valueIn(const std::string& pairs, const std::string& key) {
    const std::string start = key + "[";
    std::istringstream lines(pairs);
    for (std::string l; std::getline(lines, l);)
        if (l.starts_with(start) && l.ends_with("]")) return l.substr(start.size(), l.size() - start.size() - 1);
    return std::nullopt;
}

// The kill of one case at a moment of the uncut run; then the store's checks and the next start on
// `title` (the script it runs after the kill, made from the data folder the kill left).
void killAt(const std::string& player, const Script& script, const std::function<std::string(const fs::path&)>& title,
            const fs::path& work, int caseNumber, size_t command, long long into, const std::string& room) {
    const std::set<std::string> states = tracedStates(work);
    const size_t line = script.commands[command - 1];
    const std::string label = "case " + std::to_string(caseNumber) + ": command " + std::to_string(command) + " (line " +
                              std::to_string(line + 1) + ": " + script.lines[line] + "), " + std::to_string(into) + " us in" +
                              (room.empty() ? "" : ", in " + room);

    const fs::path data = work / ("kill-" + std::to_string(caseNumber));
    const fs::path out = data.string() + ".out";
    fs::remove_all(data);
    fs::create_directories(data);
    bool inside = false;
    {
        Run run(player, data, script, data.string() + ".fifo", out);
        if (command > 1) {
            run.send(command - 1);
            run.awaitDone(command - 1);
        }
        run.send(command);
        std::this_thread::sleep_for(std::chrono::microseconds(into));
        const int status = run.kill();
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            fail(label + ": the kill found the player ended (" + describe(status) + "); see " + out.string());
        inside = run.done() < command;
    }
    std::cout << label << ": killed " << (inside ? "inside the command" : "after it printed its result") << "\n";
    checkStore(data, states, label);

    const fs::path restartOut = data.string() + ".restart.out";
    const int restart = finish(start({player, "--data", data.string(), "--seed", "1", "--log", "--script", title(data)}, restartOut));
    if (!WIFEXITED(restart) || WEXITSTATUS(restart) != 0) fail(label + ": the next start did not reach the title; see " + restartOut.string());
    std::istringstream lines(readAll(restartOut));
    for (std::string l; std::getline(lines, l);)
        if (l.starts_with("[error]")) fail(label + ": the next start logged an error: " + l);
    checkStore(data, states, label + ", after the next start");
    fs::remove_all(data);
    std::ofstream(work / ("case-" + std::to_string(caseNumber) + ".result")) << (inside ? "inside" : "after") << "\n";
}

void killCase(const std::string& player, const std::string& scriptFile, const std::string& title, const fs::path& work, int caseNumber) {
    const Script script = readScript(scriptFile);
    const std::vector<long long> times = commandTimes(work, script);
    const auto [command, into] = drawMoment(times, 0, times.size(), caseNumber);
    killAt(player, script, [&](const fs::path&) { return title; }, work, caseNumber, command, into, "");
}

// The rooms of a whole-game script, each from the command whose check first finds it entered
// ("expect scene stN"; the first room from the start, the quiz stages together from the first):
// the first command of each, 0-based, and its name.
std::vector<std::pair<size_t, std::string>> roomStretches(const Script& script) {
    std::vector<std::pair<size_t, std::string>> out{{0, "st0"}};
    for (size_t c = 0; c < script.commands.size(); ++c) {
        const std::string& l = script.lines[script.commands[c]];
        for (int n = 1; n <= 6; ++n) {
            const std::string room = "st" + std::to_string(n);
            if (l == "expect scene " + room && out.back().second != room &&
                std::none_of(out.begin(), out.end(), [&](auto& r) { return r.second == room; }))
                out.emplace_back(c, n == 6 ? "the quiz stages" : room);
        }
    }
    if (out.size() != 7) fail("the script does not enter every room and the quiz stages");
    return out;
}

// A kill in a whole-game run: case c falls in room c / per. The next start then continues: the
// title's continue leads to the first room, and for any other stage the saved "ステージ" names, the
// menu's select and that stage's button lead back into it.
void roomsCase(const std::string& player, const std::string& scriptFile, const std::string& title, const fs::path& work,
               int caseNumber, int per) {
    const Script script = readScript(scriptFile);
    const std::vector<long long> times = commandTimes(work, script);
    const auto rooms = roomStretches(script);
    const size_t r = static_cast<size_t>(caseNumber / per);
    if (r >= rooms.size()) fail("case " + std::to_string(caseNumber) + " falls in no room");
    const size_t last = r + 1 < rooms.size() ? rooms[r + 1].first : times.size();
    const auto [command, into] = drawMoment(times, rooms[r].first, last, caseNumber);
    const std::string titleText = readAll(title);
    auto resume = [&, caseNumber](const fs::path& data) {
        std::string text = titleText;
        std::optional<std::string> stage;
        if (fs::exists(data / "playerprefs.xml")) {
            platform::PrefsStore store(data / "playerprefs.xml");
            if (store.hasKey(kState)) stage = valueIn(pairsOf(store.getString(kState), "the store"), "ステージ");
        }
        if (stage) {
            const int n = std::stoi(*stage);
            const std::string& name = rooms[r].second;
            // The saved stage is the room's own, one next to it while the run moves from one to the
            // other, or the first room's while a continue in the middle of a room passes through it;
            // the first room's ending saves stage 3 and stays in that room.
            const int at = r == 6 ? 6 : static_cast<int>(r);
            const bool firstRoomsEnding = r == 0 && n == 3;
            const bool near = r == 6 ? n >= 5 && n <= 15 : n >= at - 1 && n <= at + 1;
            if (n != 0 && !firstRoomsEnding && !near)
                fail("case " + std::to_string(caseNumber) + ": in " + name + " the store says stage " + *stage);
            const std::string target = std::to_string(firstRoomsEnding ? 0 : n);
            text += "\n# Continue, and the way back into stage " + target + ".\ntap continue\nexpect scene st0\n";
            if (target != "0") text += "tap HELPボタン\ntap selectinメニュー\nexpect scene select\ntap st" + target + "\nexpect scene st" + target + "\n";
        }
        const fs::path file = data.string() + ".resume.txt";
        std::ofstream(file) << text;
        return file.string();
    };
    killAt(player, script, resume, work, caseNumber, command, into, rooms[r].second);
}

// What the kill cases of each walkthrough found: every case that ran killed mid-run, or it failed.
void summary(const std::vector<std::string>& works) {
    size_t all = 0, allInside = 0;
    for (const fs::path work : works) {
        if (!fs::is_directory(work)) continue;
        size_t cases = 0, inside = 0;
        for (auto& entry : fs::directory_iterator(work)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with("case-") || !name.ends_with(".result")) continue;
            ++cases;
            if (readAll(entry.path()).starts_with("inside")) ++inside;
        }
        all += cases;
        allInside += inside;
        std::cout << work.filename().string() << ": " << cases << " cases killed mid-run, " << inside
                  << " inside a command, " << cases - inside << " after one had printed its result\n";
    }
    std::cout << "all: " << all << " cases killed mid-run, " << allInside << " inside a command\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 5 && a[0] == "reference") {
        reference(a[1], a[2], a[3], a[4]);
        return 0;
    }
    if (a.size() == 6 && a[0] == "kill") {
        killCase(a[1], a[2], a[3], a[4], std::stoi(a[5]));
        return 0;
    }
    if (a.size() == 7 && a[0] == "rooms") {
        roomsCase(a[1], a[2], a[3], a[4], std::stoi(a[5]), std::stoi(a[6]));
        return 0;
    }
    if (a.size() >= 2 && a[0] == "summary") {
        summary({a.begin() + 1, a.end()});
        return 0;
    }
    std::cerr << "usage: kill_walkthrough reference PLAYER TRACE_MODULE SCRIPT WORK | kill PLAYER SCRIPT TITLE WORK CASE"
                 " | summary WORK...\n";
    return 2;
}
