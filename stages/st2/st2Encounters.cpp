/*
 * Describes stage 2's fights, guarded places and item uses as rows of steps; nothing is played
 * here, since st2 turns the rows into bindings and redraw blocks. Each fight is filled in as a
 * Zombie and turned by zombie() into one row with a winning branch and a nested losing branch. The
 * rows depend on each other through names: the key a kill saves is the flag a trap tests before it
 * is safe, and a zone switched on here is one that st2's tables of takes, looks or moves answer. A
 * changed string must therefore be changed in every place that uses it.
 */
#include "stages/st2/st2Encounters.h"

#include "stages/template/StageScript.h"

using namespace stagekit;

namespace {

using S = Step;
using Writes = std::vector<std::pair<std::string, bool>>;

Step W(double s) { return S::wait(s); }
// Shows a picture and waits, but does not hide it again. Frames played this way pile up, so a
// sequence that stays in the same close-up has to end with its own hide steps.
Steps shownFor(const std::string& picture, double wait) { return {S::show(picture), W(wait)}; }

// One zombie: its weapon's kill, the listed wrong weapons' misses and everyone else's attack. Each
// branch opens the zombie's close-up and keeps the close button off; a miss waits 1.5 s, an attack
// 1.2 s, then the game over.
struct Zombie {
    // The rows below name these fields in their initialisers, which C++ accepts only in the order
    // of declaration, so a new field must be placed with that in mind.
    std::string weapon = {}, zone = {}, closeUp = {}, key = {};  // key empty: the kill is not saved
    Steps kill = {};                                             // after the first second
    Steps dead = {};  // once the close-up has closed: the dead zombie, its gates, the hint
    // Item name and the frames of its miss. An item not listed here, or no item at all, gets the
    // attack frames instead.
    std::vector<std::pair<std::string, Steps>> misses = {};
    Steps attack = {};
    std::string gameOver = {};
    // The trap keys saved by each losing branch, misses and attack alike; they decide the view a
    // retry starts from.
    Writes writes = {};
};

// Builds the row for one fight. Winning plays the row's steps; any other selection runs the
// otherwise branch, which always ends in the game over.
ItemUseRow zombie(const Zombie& z) {
    // The common shape of a losing branch: close-up up, zone off so that a second tap cannot start
    // another fight, a first wait, the given frames, then the ending. With 1.2 s and three frames
    // of 0.5 s, an attack takes 2.7 s before the ending.
    auto fatal = [&](double first, const Steps& frames) {
        return join({{S::replace(z.closeUp), S::off(z.zone), W(first)}, frames, gameOverEnding(z.gameOver, z.writes)});
    };
    // The innermost case, reached when none of the misses' conditions holds.
    Steps otherwise = fatal(1.2, z.attack);
    // Wraps from the last miss to the first, so the first one listed is tested first. For the last
    // zombie, gun_4 is wrapped round the attack and then hammer_3 round both: the test asks for
    // hammer_3, then gun_4, then falls through to the attack.
    for (auto m = z.misses.rbegin(); m != z.misses.rend(); ++m)
        otherwise = {S::when(Condition::selected(m->first), fatal(1.5, m->second), otherwise)};
    // The room's changes come after the close-up has closed, since they belong to the view behind
    // it. For hammer_1 the waits are 1 + 1 + 1 + 1 + 1.5 = 5.5 s before it closes.
    ItemUseRow r{.item = z.weapon,
                 .zone = z.zone,
                 .key = z.key,
                 .steps = join({{S::replace(z.closeUp), W(1)}, z.kill, {S::closeKeepingButton()}, z.dead})};
    r.keepButton = true;  // the close-up's own show switches it off
    r.otherwise = std::move(otherwise);
    // The redraw leaves out the frames: the weapon gone, the zone off, the room as the kill leaves it.
    if (!z.key.empty()) r.redraw = join({{S::drop(z.weapon), S::off(z.zone)}, z.dead});
    return r;
}

}  // namespace

// Gives the saved state of the trap keys after a game over. The false entries matter as much as
// the true one: ex3_err is looked at before ex5_err and ex7_err when the retry view is chosen, so
// an ex3_err left true would win over them. (true, false) gives ex3 true, ex4 false, ex5 false.
Writes st2TrapWrites(bool ex3, bool ex5, bool ex7) {
    Writes w{{"ex3_err", ex3}, {"ex4_err", false}, {"ex5_err", ex5}};
    // ex7_err gets an entry only when it is true; otherwise the list does not mention it.
    if (ex7) w.emplace_back("ex7_err", true);
    return w;
}

std::vector<ItemUseRow> st2Zombies() {
    const Steps ex03attack = frames("ex_03_s_er", 0, {0.5, 0.5, 0.5});
    // The same pictures as the hammer_3 miss below, without its opening frame of one second.
    const Steps ex07swing = join({shownFor("ex_07_zs_s_ani01", 0.5), shownFor("ex_07_zs_s_ani02", 0.5),
                                  shownFor("ex_07_zs_s_ani03", 0.5)});
    std::vector<ItemUseRow> rows;
    // No misses are listed, so every item but gun_1 brings the attack. The saved key also makes
    // the shelf of this view safe in st2Traps.
    rows.push_back(zombie(
        {.weapon = "gun_1",
         .zone = "透明_ex_02_ゾンビ",
         .closeUp = "up_ex_02_z",
         .key = "proc51_1入力成功",
         .kill =
             join({shownFor("02_z_ani00", 1), {S::sound("gun")}, shownFor("02_z_ani01", 1), shownFor("02_z_ani02", 1)}),
         .dead = {S::show("ex_02_obj"), S::on("移動_ex_02_go"), S::on("移動_ex_02_左"), S::hint("3003")},
         .attack = frames("02_z_er", 0, {0.5, 0.5, 0.5}),
         .gameOver = "透明_ゲームオーバー_1",
         .writes = st2TrapWrites(false, false)}));
    // The miss with gun_2 writes its first frame out by hand so that the sound starts with it, and
    // frames() carries on from number 1. It lasts 1.5 + 1 + 1.5 = 4 s before the ending.
    rows.push_back(
        zombie({.weapon = "hammer_1",
                .zone = "透明_ex_03_ゾンビ",
                .closeUp = "up_ex_03_s",
                .key = "proc54_1入力成功",
                .kill = join({shownFor("ex_03_s_ani00", 1),
                              {S::show("ex_03_s_ani01"), S::sound("hammer"), W(1)},
                              shownFor("ex_03_s_ani02", 1),
                              shownFor("ex_03_s_ani03", 1.5)}),
                .dead = {S::show("ex_03_obj_01"), S::on("移動_ex_03_go"), S::on("移動_ex_03_左"), S::hint("3006")},
                .misses = {{"gun_2", join({{S::show("ex_03_s_er_gun_ani00"), S::sound("gun_miss"), W(1)},
                                           frames("ex_03_s_er_gun", 1, {0.5, 0.5, 0.5})})}},
                .attack = ex03attack,
                .gameOver = "透明_ゲームオーバー_2",
                .writes = st2TrapWrites(true, false)}));
    // Stands in a side view, so its death opens no arrow. It writes ex3_err like the zombie of
    // ex_03, and a retry therefore starts at ex_02 for both.
    rows.push_back(zombie({.weapon = "gun_3",
                           .zone = "透明_ex_03a_ゾンビ",
                           .closeUp = "up_ex_03_a_z",
                           .key = "proc56_1入力成功",
                           .kill = join({shownFor("ex_03_a_z_ani00", 1),
                                         {S::show("ex_03_a_z_ani01"), S::sound("gun"), W(1)},
                                         shownFor("ex_03_a_z_ani02", 1)}),
                           .dead = {S::show("ex_03_a_obj"), S::hint("3008")},
                           .attack = frames("ex_03_a_z_er", 0, {0.5, 0.5, 0.5}),
                           .gameOver = "透明_ゲームオーバー_3",
                           .writes = st2TrapWrites(true, false)}));
    // Writes ex5_err alone as true, which brings a retry back to ex_04.
    rows.push_back(
        zombie({.weapon = "hammer_2",
                .zone = "透明_ex_05_ゾンビ",
                .closeUp = "up_ex_05_s",
                .key = "proc58_1入力成功",
                .kill = join({shownFor("ex_05_s_ani00", 1),
                              {S::show("ex_05_s_ani01"), S::sound("hammer"), W(1)},
                              shownFor("ex_05_s_ani02", 1),
                              shownFor("ex_05_s_ani03", 1.5)}),
                .dead = {S::show("ex_05_obj"), S::on("移動_ex_05_go"), S::on("移動_ex_05_左"), S::hint("3010")},
                .misses = {{"gun_3", join({{S::show("ex_05_s_er_gun_ani00"), S::sound("gun_miss"), W(1)},
                                           frames("ex_05_s_er_gun", 1, {0.5, 0.5, 0.5})})}},
                .attack = frames("ex_05_s_er", 0, {0.5, 0.5, 0.5}),
                .gameOver = "透明_ゲームオーバー_5",
                .writes = st2TrapWrites(false, true)}));
    // Nothing saves this kill: after a load the zombie stands again and the bomb is back.
    rows.push_back(zombie({.weapon = "bin_oil_fire",
                           .zone = "透明_ex_07_ゾンビ",
                           .closeUp = "up_ex_07_zs",
                           .kill = join({shownFor("ex_07_zs_ani00", 1),
                                         shownFor("ex_07_zs_ani01", 1),
                                         {S::show("ex_07_zs_ani02"), S::sound("bomb"), W(1)},
                                         {S::hide("ex_07_zs_ani02"), S::show("ex_07_zs_ani03"), W(1.5)}}),
                           .dead = {S::show("ex_07_obj"), S::on("移動_ex_07_左"), S::off("移動_ex_07_back")},
                           .misses = {{"hammer_3", frames("ex_07_zs_s", 0, {1, 0.5, 0.5, 0.5})},
                                      {"gun_4", frames("ex_07_zs_z", 0, {1, 0.5, 0.5, 0.5})}},
                           .attack = ex07swing,
                           .gameOver = "透明_ゲームオーバー_7",
                           .writes = st2TrapWrites(false, false, true)}));
    return rows;
}

std::vector<ItemUseRow> st2ItemUses() {
    std::vector<ItemUseRow> rows;
    {
        // The lighter lights the candle and stays in the box for the bomb.
        const std::vector<std::string> flames = frameNames("ex_01_room_candle", 0, 11);
        Steps steps{S::sound("progress"), W(0.5)};
        // Each flame is laid over the one before and held for 0.5 s; they are all taken away
        // together afterwards, along with the unlit picture.
        for (const std::string& f : flames) steps = join({steps, shownFor(f, 0.5)});
        steps = join({steps, hideAll(flames), {S::hide("ex_01_room_candle_cl"), S::on(kCloseButton)}});
        ItemUseRow candle{
            .item = "lighter", .zone = "透明_ex_01_room_candle", .key = "proc70_1入力成功", .steps = steps};
        candle.keepItem = true;
        rows.push_back(candle);
    }
    // The shot is seen in the room, so the box's own close-up closes before the frames start. The
    // further zone switched off is the one that opens that close-up. The take zone goes on only
    // after the hammer's picture has been up for 0.5 s; the waits add up to 6 s.
    rows.push_back({.item = "gun_2",
                    .zone = "透明_ex_02_room_box2_up",
                    .alsoOff = {"透明_ex_02_room_box2"},
                    .key = "proc53_1入力成功",
                    .steps = join({{W(0.7), S::close(), W(1.5)},
                                   shownFor("ex_02_room_box2_ani00", 1),
                                   {S::sound("gun")},
                                   shownFor("ex_02_room_box2_ani01", 1),
                                   shownFor("ex_02_room_box2_ani02", 1.3),
                                   hideAll({"ex_02_room_box2_ani02", "ex_02_room_box2_ani01", "ex_02_room_box2_ani00",
                                            "ex_02_room_box2_cl"}),
                                   {S::show("ex_02_room_box2_itm"), W(0.5), S::on("透明_ex_02_room_box2_itm"),
                                    S::hide("ex_02_room_cl"), S::on(kCloseButton)}})});
    // Yields no item and switches on no zone but the close button; what stays is the picture
    // 05_a_obj_02.
    rows.push_back({.item = "hammer_3",
                    .zone = "透明_ex_05_a_fire",
                    .key = "proc63_1入力成功",
                    .steps = join({{W(0.5)},
                                   frames("ex_05_a_fire", 0, {0.9, 1.3}),
                                   {S::sound("progress")},
                                   hideAll({"ex_05_a_fire_cl", "ex_05_a_fire_ani01", "ex_05_a_fire_ani00"}),
                                   {S::show("05_a_obj_02"), W(0.5), S::on(kCloseButton)}})});
    // Exchanges the cloth for cloth_oil, the form that st2's combine with the bin asks for; the
    // plain cloth does not fit that row.
    rows.push_back(
        {.item = "cloth",
         .zone = "透明_ex_06_a_oil",
         .key = "proc64_1入力成功",
         .steps = join({{W(0.5)},
                        frames("ex_06_a_oil", 0, {0.9, 1.3}),
                        hideAll({"ex_06_a_oil_ani00", "ex_06_a_oil_ani01"}),
                        // Shown, not stacked: every close-up closes and the close button comes back.
                        {S::sound("get"), S::put("cloth_oil"), S::replaceKeepingButton("z_itm_cloth_oil")}})});
    {
        // The four frames stay; the redraw shows only what they leave in the room.
        ItemUseRow ue{"gun_4", "透明_ex_06_a_ue", {"透明_ex06a_04"}, "proc65_1入力成功",
                      join({{W(0.5)}, shownFor("ex_06_a_ue_ani00", 0.9), {S::sound("progress")},
                            shownFor("ex_06_a_ue_ani01", 0.5), shownFor("ex_06_a_ue_ani02", 0.5),
                            {S::show("ex_06_a_ue_ani03"), S::show("ex_06_a_obj_02"), W(0.5), S::on(kCloseButton),
                             S::on("透明_ex06a_05")}})};
        // The zone switched on last opens another close-up through st2's looks. Leaving it out
        // here would make that close-up unreachable after a load.
        ue.redraw = {S::drop("gun_4"), S::off("透明_ex_06_a_ue"), S::off("透明_ex06a_04"), S::show("ex_06_a_obj_02"),
                     S::on("透明_ex06a_05")};
        rows.push_back(ue);
    }
    return rows;
}

// The order of these rows is fixed: st2's redraw takes the lighter's steps from the safe branch of
// the row at index 1.
std::vector<Trap> st2Traps() {
    // Serves both the tap and the redraw, and stores its own flag because the lighter has no row
    // among st2's takes.
    Steps lighter{S::sound("get"), S::put("lighter"), S::store("itm_lighter"), S::off("透明_ex_03_ライター"),
                  S::show("ex_03_obj_02"), S::showTopKeepingButton("z_itm_lighter")};
    // Each fatal branch switches its own zone off before the first wait, so the trap cannot be set
    // off twice while its frames play.
    return {
        // The safe branch saves nothing and leaves the zone on: the shelf opens again at each tap.
        {.zone = "透明_ex_02_棚",
         .safeWhen = Condition::flag("proc51_1入力成功"),
         .safe = {S::replaceKeepingButton("up_ex_02_box"), S::on("ex_02_box_cl"), W(0.7), S::hide("ex_02_box_cl"),
                  W(0.2), S::on("透明_ex_02_box")},
         .fatal = join({{S::replace("up_ex_02_box"), S::off("透明_ex_02_棚"), W(0.7)},
                        shownFor("02_z_er_ani00", 0.7),
                        shownFor("ex_02_box_er_ani00", 0.7),
                        {S::replace("up_ex_02_z"), S::show("02_z_er_ani00"), W(0.7)},
                        frames("02_z_er", 1, {0.5, 0.5})}),
         .gameOverZone = "透明_ゲームオーバー_1",
         .writes = st2TrapWrites(false, false)},
        // Uses the zombie of ex_03's game over, but a retry starts from the first view.
        {.zone = "透明_ex_03_ライター",
         .safeWhen = Condition::flag("proc54_1入力成功"),
         .safe = lighter,
         .fatal = join({{S::replace("up_ex_03_tana"), S::off("透明_ex_03_ライター"), W(1.5)},
                        shownFor("ex_03_tana_er_ani00", 0.7),
                        {S::replace("up_ex_03_s"), W(0.7)},
                        frames("ex_03_s_er", 0, {0.5, 0.5, 0.5})}),
         .gameOverZone = "透明_ゲームオーバー_2",
         .writes = st2TrapWrites(false, false)},
        {.zone = "透明_ex_03a_箱",
         .safeWhen = Condition::flag("proc56_1入力成功"),
         .safe = {S::showTopKeepingButton("up_ex_03_a_box")},
         .fatal = join({{S::replace("up_ex_03_a_box"), S::off("透明_ex_03a_箱"), W(1)},
                        shownFor("ex_03_a_box_er_ani00", 1),
                        {S::replace("up_ex_03_a_z"), W(0.7)},
                        frames("ex_03_a_z_er", 0, {0.5, 0.5, 0.5})}),
         .gameOverZone = "透明_ゲームオーバー_3",
         .writes = st2TrapWrites(true, false)},
    };
}

std::vector<Scripted> st2FreeBoxesAndExit() {
    // Derives the picture and zone names from the place: "ex_05_a_box" gives the lid
    // "ex_05_a_box_cl", the item "ex_05_a_box_itm" and the take zone "透明_ex_05_a_box_itm". The
    // tapped zone is passed apart because its name follows no common pattern.
    auto freeBox = [](const std::string& zone, const std::string& place, const std::string& key) {
        return Scripted{zone,
                        {S::store(key), S::off(zone), S::hide(place + "_cl"), S::show(place + "_itm"), W(0.2),
                         S::on("透明_" + place + "_itm")},
                        key};
    };
    // The exit names no flag, and st2's redraw skips rows without one. Its zone goes off first, so
    // further taps during the 3 s of waits do not start the ending again.
    return {freeBox("透明_ex_05_a_box_open", "ex_05_a_box", "proc59_1入力成功"),
            freeBox("透明_ex_06_a_box", "ex_06_a_box", "proc60_1入力成功"),
            {"透明_exp_clear",
             {S::off("透明_exp_clear"), W(1.5), S::show("ex_07_a_obj"), W(1.5), S::musicOff("bgm"), S::sound("clear"),
              S::allClear()}}};
}
