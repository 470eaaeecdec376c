// The whole game in one save (tests/walkthroughs/game.txt) played by the optimised player, a few
// times: its wall time, its CPU time per second of game time, and its peak memory.
//   bench_game_run_bench [PLAYER [SCRIPT]]   (defaults: the player and the script of this build)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; it is passed on so the player inherits the
// environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Run {
    // wall and cpu are measured from outside, while game is what the player itself prints.
    double wall = 0, cpu = 0, game = 0;  // seconds
    long peakKiB = 0;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Plays the script once in a child process and fills run. It returns false, after a message on
// stderr, when the player does not start, does not exit with 0 or prints no positive game time.
bool play(const std::string& player, const std::string& script, const fs::path& work, Run& run) {
    const fs::path data = work / "data", out = work / "out";
    // Each run starts without the save of the one before; creating data also creates work, which
    // the output file needs.
    fs::remove_all(data);
    fs::create_directories(data);
    std::vector<std::string> args{player, "--data", data.string(), "--seed", "1", "--quiet", "--timing", "--script", script};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn;
    // the list must end in a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in order, so stderr joins the output file only because stdout was opened on
    // it first.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // The error comes back as the return value, not in errno, and PATH is not searched.
    const int spawned = posix_spawn(&pid, player.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::cerr << "cannot start " << player << "\n";
        return false;
    }
    int status = 0;
    rusage usage{};
    // A signal can interrupt the wait, so it is repeated. wait4 gives the usage of this child
    // alone, not a total over the runs.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "the run failed; see " << out << "\n";
        return false;
    }
    run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakKiB = usage.ru_maxrss;
    std::ifstream in(out);
    // The prefix is 11 characters long, and stod stops after the number, so a unit behind it does
    // no harm.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("game time: ")) run.game = std::stod(line.substr(11));
    // main divides by this value.
    if (run.game <= 0) {
        std::cerr << "the player told no game time; see " << out << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string player = argc > 1 ? argv[1] : RUMOWANA_PLAYER;
    const std::string script = argc > 2 ? argv[2] : RUMOWANA_GAME_SCRIPT;
    // The process id keeps benches running at the same time apart.
    const fs::path work = fs::temp_directory_path() / ("rumowana-game-bench-" + std::to_string(getpid()));
    constexpr int kRuns = 3;
    std::vector<Run> runs;
    for (int i = 0; i < kRuns; ++i) {
        Run r;
        // Leaving here keeps the work directory, so the output named in the message can still be
        // read.
        if (!play(player, script, work, r)) return 1;
        runs.push_back(r);
    }
    fs::remove_all(work);
    // The median run by wall time stands for the whole.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.wall < b.wall; });
    // With 3 runs this is index 1, the middle one.
    const Run& m = runs[kRuns / 2];
    char line[256];
    // For example, 3 s of CPU over 600 s of game time gives 5 ms per game-second.
    std::snprintf(line, sizeof line,
                  "whole game in one save (median of %d): wall %.2f s, CPU %.2f s for %.0f s of game time "
                  "(%.2f ms CPU per game-second), peak memory %.1f MiB\n",
                  kRuns, m.wall, m.cpu, m.game, 1000 * m.cpu / m.game, static_cast<double>(m.peakKiB) / 1024);
    std::cout << line;
    return 0;
}
