/*
 * Decides what a tap on a watched place does. A game-over scene is described as data in a Fatal,
 * and fatalSteps() turns it into steps. st3Traps() pairs such scenes with a condition and a safe
 * branch and hands over the ending as separate fields; st3GuardedByItem() covers places where the
 * item in hand picks the branch, with the ending joined to the steps. The conditions read ninja
 * pictures and saved flags, so the item scenes that hide a ninja or store a flag are what open a
 * place.
 */
#include "stages/st3/st3Watchers.h"

#include <optional>

#include "stages/st3/st3ItemUses.h"

using namespace stagekit;

namespace {

using S = Step;
using Writes = std::vector<std::pair<std::string, bool>>;

// A fatal branch: the first close-up, the object's frame and the ninja's close-up where the place
// has them, then the ninja's frames 0.5 s each (with hiding: the first two go before the third).
struct Fatal {
    std::string closeUp;
    double wait;
    std::string objectFrame = {};
    double objectWait = 0;
    std::string ninjaCloseUp = {};
    double ninjaWait = 0;
    std::vector<std::string> frames = {};
    // Has an effect only with three frames or more.
    bool hiding = false;
    std::string gameOver = {};
    // Picks the keys in st3Writes(). It is usually the view's name, but "ex_02 bomb" is a row too.
    std::string row = {};
};

// Stops short of the ending, which the callers add. For the first gate of "ex_02" the waits are 1
// for the close-up, 1.5 for the object, 0.5 for the ninja's close-up and 4 x 0.5 for his frames, 5
// s in all. The zone goes off before the first wait, so a second tap cannot start the scene again.
Steps fatalSteps(const std::string& zone, const Fatal& f) {
    Steps out{S::replace(f.closeUp), S::off(zone), S::wait(f.wait)};
    if (!f.objectFrame.empty()) out = join({out, {S::show(f.objectFrame), S::wait(f.objectWait)}});
    if (!f.ninjaCloseUp.empty()) out = join({out, {S::replace(f.ninjaCloseUp), S::wait(f.ninjaWait)}});
    for (size_t i = 0; i < f.frames.size(); ++i) {
        // Frames 0 and 1 surely exist here, because i reaches 2 only in a list of three or more.
        if (f.hiding && i == 2) out = join({out, {S::hide(f.frames[0]), S::hide(f.frames[1])}});
        out = join({out, {S::show(f.frames[i]), S::wait(0.5)}});
    }
    return out;
}

Steps withEnding(const std::string& zone, const Fatal& f) {
    return join({fatalSteps(zone, f), gameOverEnding(f.gameOver, st3Writes(f.row))});
}

// Frames shown one after another, each with its wait.
Steps shownFor(std::initializer_list<std::pair<const char*, double>> frames) {
    Steps out;
    for (const auto& [name, wait] : frames) out = join({out, {S::show(name), S::wait(wait)}});
    return out;
}

// The last number is included: 3 gives four frames, 4 gives five.
std::vector<std::string> ninja(const std::string& place, int last = 3) { return frameNames(place, 0, last); }

// The five places of "ex_01" and "ex_02" that close the dialogue line before their guard.
Steps closingLine(Steps s) { return join({{S::closeLine()}, std::move(s)}); }

Trap guarded(const std::string& zone, std::optional<Condition> safeWhen, Steps safe, const Fatal& f, bool closeLine = false) {
    Steps fatal = fatalSteps(zone, f);
    if (closeLine) {
        fatal = closingLine(std::move(fatal));
        if (safeWhen) safe = closingLine(std::move(safe));
    }
    // The ending travels in its own two fields, so the fatal steps must not come from
    // withEnding(), which would put it in twice.
    return {.zone = zone,
            .safeWhen = std::move(safeWhen),
            .safe = std::move(safe),
            .fatal = std::move(fatal),
            .gameOverZone = f.gameOver,
            .writes = st3Writes(f.row)};
}

Steps look(const std::string& closeUp) { return {S::showTopKeepingButton(closeUp)}; }

}  // namespace

// The room reopens at the first key set in the order ex1, ex2, ex4, ex5, ex6, so a row must clear
// those tested before its own. If a game over in "ex_01" left ex1_err true, one in "ex_04" writes
// ex1 and ex2 false and ex4 true, and the room reopens at "ex_04". The row "ex_01" is tested first
// and needs no clearing.
Writes st3Writes(const std::string& row) {
    if (row == "ex_01") return {{"ex1_err", true}};
    if (row == "ex_02") return {{"ex1_err", false}, {"ex2_err", true}};
    // Reopens the same view as "ex_02"; the difference is that the keys tested later, and ex3_err,
    // are cleared too.
    if (row == "ex_02 bomb")
        return {{"ex1_err", false}, {"ex2_err", true}, {"ex3_err", false}, {"ex4_err", false}, {"ex5_err", false}, {"ex6_err", false}};
    if (row == "ex_04") return {{"ex1_err", false}, {"ex2_err", false}, {"ex5_err", false}, {"ex6_err", false}, {"ex4_err", true}};
    if (row == "ex_05") return {{"ex1_err", false}, {"ex2_err", false}, {"ex4_err", false}, {"ex6_err", false}, {"ex5_err", true}};
    if (row == "ex_06") return {{"ex1_err", false}, {"ex2_err", false}, {"ex4_err", false}, {"ex5_err", false}, {"ex6_err", true}};
    // A row name not listed above changes no key, so the view reopened would follow whatever
    // earlier game overs left.
    return {};
}

std::vector<Trap> st3Traps() {
    // Safe once the watcher's picture is gone, so hiding it in an item scene is enough to open the
    // place.
    const auto away = [](const char* watcher) { return std::optional<Condition>(!Condition::shown(watcher)); };
    // A flag rather than a picture: the koban's scene already hides "obj_ex_05_01ninja", yet the
    // ninja still watches from behind the vase. Testing that picture would open the dog and the
    // gate one step too early.
    const auto afterVase = std::optional<Condition>(Condition::flag("proc_Ex_7入力成功"));
    // Stands for no safe branch, so a tap is fatal for as long as the zone is on. These places end
    // only when an item scene switches the zone off.
    const std::nullopt_t always = std::nullopt;
    const Fatal ex02Ninja{.closeUp = "", .wait = 0.5, .frames = ninja("ex_02_ninja"), .hiding = true,
                          .gameOver = "透明_ゲームオーバー_4", .row = "ex_02"};
    const auto ex02 = [&](const char* closeUp, const char* object, double ninjaWait = 0.5) {
        Fatal f = ex02Ninja;
        f.closeUp = closeUp;
        f.wait = 1;
        f.objectFrame = object;
        f.objectWait = 1.5;
        f.ninjaCloseUp = "up_ex_02_ninja";
        f.ninjaWait = ninjaWait;
        return f;
    };
    // "ex_05" and "ex_06": the object's frame 1 s, the ninja's close-up 1 s, frames without hiding.
    const auto late = [](const char* closeUp, const char* object, const char* ninjaCloseUp, const char* place,
                         const char* gameOver, const char* row) {
        return Fatal{.closeUp = closeUp, .wait = 1, .objectFrame = object, .objectWait = 1, .ninjaCloseUp = ninjaCloseUp,
                     .ninjaWait = 1, .frames = ninja(place), .gameOver = gameOver, .row = row};
    };
    // No object and no second close-up: 1.5 s and then the frames, 3.5 s with four of them and 4 s
    // with five.
    const auto atOnce = [](const char* closeUp, const char* place, int last, const char* gameOver, const char* row) {
        return Fatal{.closeUp = closeUp, .wait = 1.5, .frames = ninja(place, last), .gameOver = gameOver, .row = row};
    };
    // The gate of "ex_02" has two rows because two ninjas guard it in turn; the scene of the
    // stones switches the first zone off and the second on.
    return {
        guarded("透明_ex01_box", away("obj_ex_01_01ninja"), look("up_ex_01_box"),
                {.closeUp = "up_ex_01_box", .wait = 1, .objectFrame = "ex_01_box_ani00", .objectWait = 1.5,
                 .frames = frameNames("ex_01_box", 1, 4), .gameOver = "透明_ゲームオーバー_1", .row = "ex_01"},
                true),
        guarded("透明_ex01_gate", away("obj_ex_01_01ninja"), {S::wall("ex_04")},
                {.closeUp = "up_ex_01_gate", .wait = 1, .objectFrame = "ex_01_gate_ani00", .objectWait = 1.5,
                 .ninjaCloseUp = "up_ex_01_ninja", .ninjaWait = 0.5, .frames = ninja("ex_01_ninja"), .hiding = true,
                 .gameOver = "透明_ゲームオーバー_2", .row = "ex_01"},
                true),
        guarded("透明_ex02_mon", away("obj_ex_02_01ninja"), look("up_ex_02_room"), ex02("up_ex_02_gate", "ex_02_gate_ani00")),
        guarded("透明_ex02_mon_2", away("obj_ex_02_03ninja"), look("up_ex_02_room"),
                {.closeUp = "up_ex_02_gate", .wait = 1, .objectFrame = "ex_02_gate2_ani00", .objectWait = 1.5,
                 .ninjaCloseUp = "up_ex_02_ninja2", .ninjaWait = 0.5, .frames = ninja("ex_02_ninja2"), .hiding = true,
                 .gameOver = "透明_ゲームオーバー_5", .row = "ex_02"}),
        guarded("透明_ex02_左のつぼ", away("obj_ex_02_01ninja"), look("up_ex_02_vase"), ex02("up_ex_02_vase", "ex_02_vase_ani00")),
        guarded("透明_ex02_木の上のつぼ", Condition::selected("shuriken"), st3ShurikenOnTheTreeVase(),
                ex02("up_ex_02_tree", "ex_02_tree_ani00", 1.5), true),
        guarded("透明_ex04_忍者_1", always, {}, atOnce("up_ex_04_ninja", "ex_04_ninja", 3, "透明_ゲームオーバー_7", "ex_04")),
        guarded("透明_ex04_忍者_2", always, {}, atOnce("up_ex_04_dog", "ex_04_dog", 3, "透明_ゲームオーバー_6", "ex_04")),
        guarded("透明_ex05_子犬", afterVase, look("up_ex_05_dog"),
                late("up_ex_05_dog", "ex_05_dog_ani00", "up_ex_05_ninja", "ex_05_ninja", "透明_ゲームオーバー_9", "ex_05")),
        guarded("透明_ex05_影_2", always, {}, atOnce("up_ex_05_ninja2", "ex_05_ninja2", 4, "透明_ゲームオーバー_11", "ex_05")),
        guarded("透明_ex05_忍者", always, {}, atOnce("up_ex_05_ninja", "ex_05_ninja", 3, "透明_ゲームオーバー_9", "ex_05")),
        guarded("透明_ex05_門", afterVase, {S::wall("ex_07")},
                late("up_ex_05_gate", "ex_05_gate_ani00", "up_ex_05_ninja", "ex_05_ninja", "透明_ゲームオーバー_9", "ex_05")),
        guarded("透明_ex06_門", always, {},
                late("up_ex_06_gate", "ex_06_gate_ani00", "up_ex_06_ninja", "ex_06_ninja", "透明_ゲームオーバー_8", "ex_06")),
        guarded("透明_ex06_馬", Condition::selected("carrot"), st3CarrotOnTheHorse(),
                late("up_ex_06_uma", "ex_06_uma_ani00", "up_ex_06_ninja", "ex_06_ninja", "透明_ゲームオーバー_8", "ex_06")),
    };
}

std::vector<Scripted> st3GuardedByItem() {
    // An item in hand changes only the frames: the item stays in the box.
    const auto byItem = [](const std::string& zone, const char* item, const Fatal& with, Steps withFrames,
                           const Fatal& without, bool closeLine) {
        // Of the variant's Fatal only the close-up, its wait, the ending and the row are used; its
        // frames are ignored in favour of withFrames, which carry their own waits and hiding.
        Steps variant = join({{S::replace(with.closeUp), S::off(zone), S::wait(with.wait)}, std::move(withFrames),
                              gameOverEnding(with.gameOver, st3Writes(with.row))});
        Steps steps{S::when(Condition::selected(item), std::move(variant), withEnding(zone, without))};
        return Scripted{.zone = zone, .steps = closeLine ? closingLine(std::move(steps)) : std::move(steps)};
    };
    const Fatal ex01{.closeUp = "up_ex_01_ninja", .wait = 1.5, .frames = ninja("ex_01_ninja"), .hiding = true,
                     .gameOver = "透明_ゲームオーバー_2", .row = "ex_01"};
    const Fatal ex02{.closeUp = "up_ex_02_ninja", .wait = 1.5, .frames = ninja("ex_02_ninja"), .hiding = true,
                     .gameOver = "透明_ゲームオーバー_4", .row = "ex_02"};
    const Fatal ex02b{.closeUp = "up_ex_02_ninja2", .wait = 1.5, .frames = ninja("ex_02_ninja2"), .hiding = true,
                      .gameOver = "透明_ゲームオーバー_5", .row = "ex_02"};
    const Fatal ex06{.closeUp = "up_ex_06_ninja", .wait = 1.5, .frames = ninja("ex_06_ninja"),
                     .gameOver = "透明_ゲームオーバー_8", .row = "ex_06"};
    // With the shuriken in hand "ex_01" has a close-up and an ending of its own, number 3. The
    // bomb keeps ending 5 and differs in the keys written.
    Fatal ex01s = ex01, ex02bomb = ex02b;
    ex01s.closeUp = "up_ex_01_ninja_s";
    ex01s.gameOver = "透明_ゲームオーバー_3";
    ex02bomb.row = "ex_02 bomb";

    // The vase of "ex_05": the shuriken2 while the fallen ninja shows; else, once the vase is done,
    // a look; else the game over.
    const Fatal vase{.closeUp = "up_ex_05_tubo", .wait = 1, .objectFrame = "ex_05_tubo_ani00", .objectWait = 1,
                     .ninjaCloseUp = "up_ex_05_ninja", .ninjaWait = 1, .frames = ninja("ex_05_ninja"),
                     .gameOver = "透明_ゲームオーバー_9", .row = "ex_05"};
    // Both halves of the first condition matter. With the shuriken2 in hand but the ninja still
    // up, the tap falls through to the flag test and, as that flag is not set yet, to the game
    // over; the item is not dropped.
    Scripted ex05vase{
        .zone = "透明_ex05_ツボ",
        .steps = {S::when(Condition::both(Condition::selected("shuriken2"), Condition::shown("obj_ex_05_02vase_ninjadown")),
                          st3Shuriken2OnTheVase(),
                          {S::when(Condition::flag("proc_Ex_7入力成功"), look("up_ex_05_tubo"), withEnding("透明_ex05_ツボ", vase))})}};

    // The bomb variants last as long as the plain scenes: 1.5 + 0.5 + 3 x 0.5 = 3.5 s, against 1.5
    // + 4 x 0.5. The shuriken ones take 5 s, with the second frame held for 1 s and two more
    // frames in the list.
    return {
        byItem("透明_ex01_ninja", "shuriken", ex01s,
               join({shownFor({{"ex_01_ninja_s_ani00", 0.5}, {"ex_01_ninja_s_ani01", 1}}),
                     {S::hide("ex_01_ninja_s_ani00"), S::hide("ex_01_ninja_s_ani01")},
                     shownFor({{"ex_01_ninja_s_ani02", 0.5}, {"ex_01_ninja_s_ani03", 0.5}, {"ex_01_ninja_s_ani04", 0.5},
                               {"ex_01_ninja_s_ani05", 0.5}})}),
               ex01, true),
        byItem("透明_ex02_ninja", "shuriken", ex02,
               join({shownFor({{"ex_02_ninja_ani00", 0.5}, {"ex_02_ninja_s_ani01", 1}}),
                     {S::hide("ex_02_ninja_ani00"), S::hide("ex_02_ninja_s_ani01")},
                     shownFor({{"ex_02_ninja_s_ani02", 0.5}, {"ex_02_ninja_ani01", 0.5}, {"ex_02_ninja_ani02", 0.5},
                               {"ex_02_ninja_ani03", 0.5}})}),
               ex02, true),
        byItem("透明_ex02_左のつぼ_2", "bomb", ex02bomb,
               join({shownFor({{"ex_02_ninja2_b_ani00", 0.5}}), {S::hide("ex_02_ninja2_b_ani00")},
                     shownFor({{"ex_02_ninja2_b_ani01", 0.5}, {"ex_02_ninja2_ani02", 0.5}, {"ex_02_ninja2_ani03", 0.5}})}),
               ex02b, false),
        byItem("透明_ex06_忍者_1", "bomb", ex06,
               join({shownFor({{"ex_06_ninja_b_ani00", 0.5}}), {S::hide("ex_06_ninja_b_ani00")},
                     shownFor({{"ex_06_ninja_b_ani01", 0.5}, {"ex_06_ninja_ani02", 0.5}, {"ex_06_ninja_ani03", 0.5}})}),
               ex06, false),
        ex05vase,
    };
}
