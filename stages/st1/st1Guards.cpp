/*
 * Builds the trap rows of the guarded zones, plus the key list and the shot steps behind them.
 * st1Guards calls build once, on first use; build fills a Guard for a zone and passes it through
 * watched, always or slowShot, which turn it into a Trap ending in the shot. The boomerang's
 * failure in st1Machines.cpp uses st1Shot too, so a change to its steps shows in both places.
 */
#include "stages/st1/st1Guards.h"

#include <optional>

using namespace stagekit;
using S = Step;

// Position decides the view: the key of view n is entry n - 1, so "ex4_err" must stay at index 3.
const std::vector<std::string>& st1TrapKeys() {
    static const std::vector<std::string> keys{"ex1_err", "ex2_err", "ex3_err", "ex4_err", "ex5_err",
                                               "ex6_err", "ex7_err", "ex8_err", "ex9_err"};
    return keys;
}

// Needs at least three frames, since at(2) throws std::out_of_range on a shorter list. slowShot
// relies on the sound being step 6, counted from 0.
Steps st1Shot(const std::string& guardCloseUp, const std::vector<std::string>& frames) {
    return {S::replace(guardCloseUp),    S::wait(0.5),           S::show(frames.at(0)), S::wait(0.5),
            S::show(frames.at(1)),       S::wait(0.5),           S::sound("gun_gameover"),
            S::show(frames.at(2)),       S::wait(0.5)};
}

namespace {

// The rows for watched fill this by position, so moving a field would silently swap names; the
// others name their fields and leave safety, closeUp and alarm empty.
struct Guard {
    std::string zone = {};
    std::string safety = {};  // empty: always fatal
    std::string closeUp = {}, alarm = {};
    std::string guardCloseUp = {};
    std::vector<std::string> frames = {};
    std::string gameOverZone = {}, key = {};
};

// A watched place: safe, a plain look keeping the close button; seen, the close-up with the alarm,
// then the guard.
Trap watched(const Guard& g) {
    // The zone goes off right after the close-up appears, so another tap can't restart the run
    // during the 2 s before the guard comes.
    Steps fatal{S::replace(g.closeUp), S::off(g.zone), S::wait(1), S::show(g.alarm), S::wait(1)};
    for (const Step& s : st1Shot(g.guardCloseUp, g.frames)) fatal.push_back(s);
    return {.zone = g.zone,
            .safeWhen = Condition::shown(g.safety),
            .safe = {S::showTopKeepingButton(g.closeUp)},
            .fatal = fatal,
            .gameOverZone = g.gameOverZone,
            .key = g.key};
}

Trap always(const Guard& g) {
    return {.zone = g.zone, .fatal = st1Shot(g.guardCloseUp, g.frames), .gameOverZone = g.gameOverZone, .key = g.key};
}

// The pole's guard takes one step more: the last frame first, the shot 0.5 s after it.
Trap slowShot(const Guard& g) {
    Trap t = always(g);
    const auto sound = t.fatal.begin() + 6;  // st1Shot's sound, before the last frame
    // The tail becomes frame 1, 0.5 s, frame 2, 0.5 s, sound, frame 2, 0.5 s. The unchecked
    // frames[2] is in range because always has already read it through at(2).
    t.fatal.insert(sound, {S::show(g.frames[2]), S::wait(0.5)});
    return t;
}

std::vector<Trap> build() {
    const std::vector<std::string> mib01{"ex_01_mib_ani00", "ex_01_mib_ani01", "ex_01_mib_ani02"};
    const std::vector<std::string> mib03{"ex_03_mib_ani00", "ex_03_mib_ani01", "ex_03_mib_ani02"};
    const std::vector<std::string> left05{"ex_05_left_mib_ani00", "ex_05_left_mib_ani01", "ex_05_left_mib_ani02"};
    const std::vector<std::string> right05{"ex_05_right_mib_ani00", "ex_05_right_mib_ani01", "ex_05_right_mib_ani01_2"};
    const std::vector<std::string> mib07{"ex_07_mib_ani00", "ex_07_mib_ani01", "ex_07_mib_ani01_2"};
    const std::string go1 = "透明_ゲームオーバー_1", go2 = "透明_ゲームオーバー_2", go51 = "透明_ゲームオーバー_51",
                      go52 = "透明_ゲームオーバー_52", go7 = "透明_ゲームオーバー_7";
    // The safety pictures are left by successes in st1Machines.cpp: the chainsaw, the fire, the
    // boomerang and the fuse box.
    return {
        watched({"透明_ex01_1", "ex_01_pole_ani07", "up_ex_01_box", "ex_01_box_er_ani00", "up_ex_01_mib", mib01, go1, "ex1_err"}),
        watched({"透明_ex01_2", "ex_01_pole_ani07", "up_ex_01_gate", "ex_01_gate_er_ani00", "up_ex_01_mib", mib01, go1, "ex1_err"}),
        slowShot({.zone = "透明_ex01_3", .guardCloseUp = "up_ex_01_mib", .frames = mib01, .gameOverZone = go1, .key = "ex1_err"}),
        watched({"透明_ex03_1", "ex_03_obj", "up_ex_03_case", "ex_03_case_er_ani00", "up_ex_03_mib", mib03, go2, "ex3_err"}),
        always({.zone = "透明_ex03_2", .guardCloseUp = "up_ex_03_mib", .frames = mib03, .gameOverZone = go2, .key = "ex3_err"}),
        watched({"透明_ex03_3", "ex_03_obj", "up_ex_03_gate", "ex_03_gate_er_ani00", "up_ex_03_mib", mib03, go2, "ex3_err"}),
        always({.zone = "透明_ex05_1", .guardCloseUp = "up_ex_05_left_mib", .frames = left05, .gameOverZone = go51, .key = "ex5_err"}),
        always({.zone = "透明_ex05_2", .guardCloseUp = "up_ex_05_right_mib", .frames = right05, .gameOverZone = go52, .key = "ex5_err"}),
        watched({"透明_ex05_4", "ex_05_tower_ani07", "up_ex_05_gate", "ex_05_gate_er_ani00", "up_ex_05_left_mib", left05, go51, "ex5_err"}),
        always({.zone = "透明_ex07_1", .guardCloseUp = "up_ex_07_mib", .frames = mib07, .gameOverZone = go7, .key = "ex7_err"}),
        watched({"透明_ex07_2", "ex_07_obj_01", "up_ex_07_box", "ex_07_box_er_ani00", "up_ex_07_mib", mib07, go7, "ex7_err"}),
    };
}

}  // namespace

const std::vector<Trap>& st1Guards() {
    static const std::vector<Trap> rows = build();
    return rows;
}
