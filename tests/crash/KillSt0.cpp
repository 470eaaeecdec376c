// The st0 walkthrough killed with SIGKILL at seeded moments: after each kill the store loads, holds
// a state the game had on disk (the reference run's trace), and the next start reaches the title
// without an error.
//   kill_st0 reference PLAYER TRACE_MODULE SCRIPT WORK   the uncut run, traced
//   kill_st0 kills PLAYER SCRIPT TITLE_SCRIPT WORK CASE COUNT   COUNT kills, moments seeded by CASE
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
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

// Drives the player as a child process in two phases that share a work folder. The reference phase
// empties that folder and leaves `trace` and `duration` in it; the kills phase reads both, so it
// has to come second. Each kill round spawns the player on an empty data folder, sleeps, kills it
// and checks the store, then starts it again on the same folder and checks once more. Traced and
// stored states both pass through pairsOf, so they are compared as the same kind of text.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kState = "zelkoradata_0";

// std::exit does not unwind the callers, so a failing round never reaches its closing remove_all
// and its data folder stays for inspection.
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

// Starts the player on a fresh or kept data folder; its output goes to outFile.
pid_t start(const std::vector<std::string>& args, const fs::path& outFile, const std::vector<std::string>& extraEnv = {}) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText(extraEnv);
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    // Pointers are taken only once envText is complete: growing the vector could move its strings
    // and leave earlier pointers dangling.
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so stderr is duplicated from the already redirected
    // stdout and both share one file and offset.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) fail("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the child ends, retrying when a signal interrupts the wait. The result is the raw
// wait status, to be read with WIFEXITED and its relatives, not an exit code.
int finish(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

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
    // Pairs a=1, b=2 become "a[1]\nb[2]\n". Order counts: the same pairs in another order are a
    // different state.
    for (const auto& e : *read) out += e.key + "[" + e.value + "]\n";
    return out;
}

// The states of every store generation the trace holds.
std::set<std::string> tracedStates(const fs::path& work) {
    const std::string trace = readAll(work / "trace");
    std::set<std::string> states;
    size_t at = 0;
    // A generation counts only once its three-byte separator follows; text after the last one is
    // ignored. For "A\n\x1e\nB\n\x1e\n" the first pass cuts "A" at 0 and moves to 4, the second
    // cuts "B" and moves to 8, where the search ends.
    for (size_t end; (end = trace.find("\n\x1e\n", at)) != std::string::npos; at = end + 3) {
        const fs::path one = work / ("generation-" + std::to_string(getpid()) + ".xml");  // cases run at once
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the store opens it.
        std::ofstream(one, std::ios::binary) << trace.substr(at, end - at);
        platform::PrefsStore store(one);
        if (store.hasKey(kState)) states.insert(pairsOf(store.getString(kState), "the trace"));
    }
    fs::remove(work / ("generation-" + std::to_string(getpid()) + ".xml"));
    if (states.empty()) fail("the reference run saved no state");
    return states;
}

void reference(const std::string& player, const std::string& module, const std::string& script, const fs::path& work) {
    fs::remove_all(work);
    fs::create_directories(work / "data");
    const auto begin = Clock::now();
    const pid_t pid = start({player, "--data", (work / "data").string(), "--seed", "1", "--script", script},
                            work / "reference.out", {"LD_PRELOAD=" + module, "RUMOWANA_SAVE_TRACE=" + (work / "trace").string()});
    const int status = finish(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the uncut walkthrough failed; see " + (work / "reference.out").string());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
    std::ofstream(work / "duration") << ms;
    std::cout << "uncut run: " << ms << " ms, " << tracedStates(work).size() << " states\n";
}

void checkStore(const fs::path& data, const std::set<std::string>& states, const std::string& label) {
    // Log records outlive a single check; without clearing them, an error from an earlier store
    // would be blamed on this one.
    platform::Log::clear();
    const fs::path file = data / "playerprefs.xml";
    // A missing file, or a store without the key, passes: the kill may have come before the first
    // save.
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

void kills(const std::string& player, const std::string& script, const std::string& title, const fs::path& work, int caseNumber,
           int count) {
    const std::set<std::string> states = tracedStates(work);
    long long duration = 0;
    std::ifstream(work / "duration") >> duration;
    if (duration <= 0) fail("no duration of the uncut run");
    // The seed depends on the case alone, so a case repeats its moments: case 3 seeds with 1403,
    // and a larger count only adds kills after the same first ones.
    std::mt19937 random(static_cast<unsigned>(1400 + caseNumber));
    // The range skips the first fiftieth of the run: a duration of 5000 ms gives moments from 100
    // to 5000 ms, both included.
    std::uniform_int_distribution<long long> moment(duration / 50, duration);
    for (int k = 0; k < count; ++k) {
        const long long at = moment(random);
        const std::string label = "case " + std::to_string(caseNumber) + " kill " + std::to_string(k) + " at " +
                                  std::to_string(at) + " ms";
        const fs::path data = work / ("kill-" + std::to_string(caseNumber) + "-" + std::to_string(k));
        fs::remove_all(data);
        fs::create_directories(data);
        // The output file lies beside the data folder, not in it, so the player starts on an empty
        // folder and the output outlasts the folder's removal.
        const pid_t pid = start({player, "--data", data.string(), "--seed", "1", "--script", script}, data.string() + ".out");
        std::this_thread::sleep_for(std::chrono::milliseconds(at));
        // A player that has already ended remains a zombie until finish reaps it, so the pid
        // cannot belong to another process here.
        kill(pid, SIGKILL);
        // Reaping comes before the check, so the player can no longer write while the store is
        // read.
        const int status = finish(pid);
        std::cout << label << (WIFSIGNALED(status) ? ": killed" : ": had ended") << "\n";
        checkStore(data, states, label);

        const fs::path out = data.string() + ".restart.out";
        const int restart = finish(start({player, "--data", data.string(), "--seed", "1", "--log", "--script", title}, out));
        if (!WIFEXITED(restart) || WEXITSTATUS(restart) != 0) fail(label + ": the next start did not reach the title; see " + out.string());
        std::istringstream lines(readAll(out));
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("[error]")) fail(label + ": the next start logged an error: " + line);
        // The restarted player may save too, and what it leaves must again be one of the traced
        // states.
        checkStore(data, states, label + ", after the next start");
        fs::remove_all(data);
    }
}

}  // namespace

// Exit status is 0 when the chosen mode completes, 1 through fail, and 2 when the mode or its
// argument count does not match.
int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 5 && a[0] == "reference") {
        reference(a[1], a[2], a[3], a[4]);
        return 0;
    }
    if (a.size() == 7 && a[0] == "kills") {
        kills(a[1], a[2], a[3], a[4], std::stoi(a[5]), std::stoi(a[6]));
        return 0;
    }
    std::cerr << "usage: kill_st0 reference PLAYER TRACE_MODULE SCRIPT WORK | kills PLAYER SCRIPT TITLE WORK CASE COUNT\n";
    return 2;
}
