/*
 * Builds the stage's data rows: locks, the path, traps, item sequences and small openings, which
 * st5 hands to the kit to bind and replay. The rows work on each other through the scene: an
 * item's steps show or hide a picture such as "ex_03_obj", and a trap's guard reads that same
 * picture to choose between safe and fatal. A picture renamed in one row must therefore be renamed
 * in the others and in the redraw steps. The locks and the path are built once and returned by
 * reference; the traps, item uses and openings are returned by value.
 */
#include "stages/st5/st5Rows.h"

#include <string>

#include "stages/st5/st5.h"
#include "stages/template/StageScript.h"

using namespace stagekit;

namespace {

using S = Step;
using Writes = std::vector<std::pair<std::string, bool>>;

Step W(double s) { return S::wait(s); }

// A dial lock of the room, named by its own words; its opening is the common one.
DialLockRow panel(const std::string& zone, const std::string& closeUp, const std::string& dialZones,
                  const std::string& faces, const std::string& confirm, int dials, std::vector<int> faceOrder,
                  std::vector<int> answer, const char* key, double answerPause, const std::string& lid,
                  const std::string& item, const std::string& itemZone) {
    // The zone and close-up names are given whole, with {D} and {F} as the only fields, so lock
    // number 0 serves all three locks. faceDigits 1 limits the faces to 0 to 9. No redraw is set,
    // so DialLock derives one from the opening: the map's lock hides "ex02_room_rig_cl", shows
    // "ex02_room_rig_itm", waits 0.5, then switches on the close button and the item's zone.
    return {.lock = 0,
            .dials = dials,
            .faces = std::move(faceOrder),
            .answer = std::move(answer),
            .key = key,
            .naming = {.lockZoneForm = zone, .closeUpForm = closeUp, .dialZoneForm = dialZones, .faceForm = faces,
                       .confirmForm = confirm, .faceDigits = 1},
            .answerPause = answerPause,
            .opening = commonOpening({lid}, {item}, {itemZone}),
            .turnClosesLine = true};
}

// The path's arrows: button 1 the left (frame "hidari"), button 2 the right (frame "migi").
const char* const kLeft = "透明_ex42_左";
const char* const kRight = "透明_ex42_右";

// Both arrows go off before the first wait, so no second press can start while the frames play.
// The path row's back steps must switch them on again. The waits add up to 1.5.
Steps arrowPress(const std::string& frame) {
    return {S::off(kRight), S::off(kLeft), W(0.5), S::show("lock_e_ani00"), W(0.5), S::show(frame), W(0.5),
            S::hide("lock_e_ani00"), S::hide(frame)};
}

// A game over's close-up (unless the trap showed it before reading its guard), its zone off and
// its three frames.
Steps fall(const std::string& zone, const std::string& closeUp, const std::string& frames, bool shownBefore) {
    // shownBefore must agree with the trap's before steps: true goes with shownFirst, false with
    // lineClosed. A mismatch would place the close-up twice or not at all. The close button goes
    // off before the wait so that the fall can't be left halfway. The parameter hides the kit's
    // function of the same name, hence the qualified call.
    Steps out;
    if (!shownBefore) out.push_back(S::replaceKeepingButton(closeUp));
    return join({out, {S::off(kCloseButton), S::off(zone), W(1)}, stagekit::frames(frames, 0, {0.9, 1.2, 0.5})});
}

// ex5_err is last in the resume order, where the first key set wins, so the three before it must
// be cleared. With ex1_err still true from an earlier fall, the redraw would end on ex01 instead
// of ex05.
Writes ex5Writes() { return {{"ex1_err", false}, {"ex2_err", false}, {"ex3_err", false}, {"ex5_err", true}}; }

// The ball knocks the frisbee off the goal; the frames follow one another in the goal's close-up.
Steps ballIntoTheGoal() {
    // Each frame is hidden and the next shown with no wait between them, so the goal is never
    // without a picture. What lasts is "04_obj_frisbee" and its zone, which the ball's redraw has
    // to repeat. The closing step takes away the goal's close-up, so both ball rows must arrive
    // here with just that one open.
    return {S::show("ex04_goal_ue_ani00"), W(0.5),
            S::hide("ex04_goal_ue_ani00"), S::show("ex04_goal_ue_ani01"), W(0.5),
            S::hide("ex04_goal_ue_ani01"), S::show("ex04_goal_ue_ani02"), W(0.5),
            S::hide("ex04_goal_ue_ani02"), S::show("ex04_goal_ue_ani03"), W(0.5),
            S::hide("ex04_goal_itm"), S::hide("ex04_goal_ue_ani03"), S::show("ex04_goal_ue_ani04"), W(0.5),
            S::hide("ex04_goal_ue_ani04"), S::show("04_obj_frisbee"), S::on("透明_ex4_frisbee"), W(1),
            S::sound("progress"), S::closeKeepingButton()};
}

}  // namespace

// Every panel reveals a picture and zone that takes() lists. In story() the lock's key stands
// before the item's flag, and the redraw depends on it: the scalpel's lock shows "ex01_box_itm",
// then the itm_ex_mes block hides it. The other way round, a taken item would show again.
const std::vector<DialLockRow>& st5DialLocks() {
    static const std::vector<DialLockRow> rows{
        // The PC room's box: switches 1 to 16 on (1) or off (0); the cash behind it.
        [] {
            // The face order stays empty and the picture form has no {F}, because a switch is a
            // single picture, shown for on and hidden for off.
            DialLockRow r = panel("透明_input_ex01", "input_ex01", "透明_lock_c_{D}", "lock_c_{D}", "btn_input_ex1", 16, {},
                                  {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1}, "proc65_1入力成功", 1.5,
                                  "ex05_pcroom_box_cl", "ex05_pcroom_box_itm", "透明_ex05_pcroom_box_itm");
            // The clue must change along with the answer: its first group ●●○● is 1, 1, 0, 1, so
            // switches 1, 2 and 4 are on and 3 is off.
            r.switches = true;
            // The PC's screen draws the switches as marks, four a row: ● on, ○ off.
            r.clues = {"●●○● ○○●● ●●○○ ●○●●"};
            return r;
        }(),
        // The right room's lock: the map.
        panel("透明_input_ex02", "input_ex02", "透明_lock_l_{D}", "lock_l_{D}_{F}", "btn_input_ex2", 3, ordinaryFaces(8),
              {2, 6, 8}, "proc_lock_l_入力成功", 1.3, "ex02_room_rig_cl", "ex02_room_rig_itm", "透明_ex02_room_rig_itm"),
        // The first room's box: the scalpel. Its key names lock_c, as the redraw reads it.
        panel("透明_input_ex03", "input_ex03", "透明_lock_o_{D}", "lock_o_{D}_{F}", "btn_input_ex3", 16, ordinaryFaces(6),
              {6, 2, 5, 6, 3, 1, 1, 4, 6, 1, 1, 6, 3, 5, 2, 4}, "proc_lock_c_入力成功", 1.3, "ex01_box_cl", "ex01_box_itm",
              "透明_ex01_box_取る"),
    };
    return rows;
}

// The answer counts buttons from 1 in the order of buttonNames, so 2, 2, 1, 2 begins right, right,
// left, right, as the clue does. press and back keep that order too. A wrong walk sets ex3_err and
// clears the other three keys, so the next redraw ends on ex03, the room with the hole. story()
// has 14 flags, which makes clueBefore "14"; it grows by itself when a flag is added.
const std::vector<SequenceLockRow>& st5Path() {
    static const std::vector<SequenceLockRow> rows{{
        .lock = 42,
        .buttons = 2,
        .answer = {2, 2, 1, 2, 1, 1, 1, 2},
        // Entering through the hole closes the hole's close-up and starts the count afresh; the
        // buffer keeps what it held.
        .naming = {.lockZoneForm = "透明_ex03_hole_入る", .closeUpForm = "ex42", .buttonNames = {kLeft, kRight}},
        .right = {W(1.5), S::wall("ex07")},
        // No sound; the frames stay and the close button is left as it is.
        .wrong = join({{S::off(kRight), S::off(kLeft), W(1), S::wall("ex08"), W(1)},
                       frames("ex_08", 0, {1, 1, 0.5}),
                       {S::on("透明_ゲームオーバー８"), S::unstore("ex1_err"), S::unstore("ex2_err"), S::store("ex3_err"),
                        S::unstore("ex5_err")}}),
        .press = {arrowPress("lock_e_ani01_hidari"), arrowPress("lock_e_ani01_migi")},
        .back = {{S::on(kRight), S::on(kLeft)}, {S::on(kRight), S::on(kLeft)}},
        .backAfterCheck = false,
        .open = {S::closeLine(), S::closeKeepingButton(), S::wall("ex42")},
        // The map, the story's last take, draws the path as arrows; the path is walked after it,
        // so its clue is read with the whole story done (a step counted past the last flag).
        .clues = {"右 → 右 → 左 → 右 → 左 → 左 → 左 → 右"},
        .clueBefore = std::to_string(st5::story().size()),
    }};
    return rows;
}

// The guards read pictures that item uses change: the smoke shows "ex_01_obj", the scalpel
// "ex_05_obj1", the frisbee "ex_03_obj". "ex_02_obj01" works the other way: the smoke shows it and
// makes the door of ex02 fatal, until the money hides it. Bucket and hole have no safe steps,
// since their close-up is already up when the guard is read. The hole needn't clear ex5_err, which
// comes after ex3_err in the resume order.
std::vector<Trap> st5Traps() {
    const Steps lineClosed{S::closeLine()};
    auto shownFirst = [](const std::string& closeUp) { return Steps{S::closeLine(), S::replaceKeepingButton(closeUp)}; };
    const Condition guardAway = Condition::shown("ex_01_obj");
    const Condition policeAway = Condition::shown("ex_05_obj1");
    return {
        {.zone = "透明_ex1_door", .safeWhen = guardAway, .safe = {S::wall("ex03")},
         .fatal = fall("透明_ex1_door", "up_ex1_door", "ex1_door_er", false), .gameOverZone = "透明_ゲームオーバー１",
         .writes = {{"ex1_err", true}}, .before = lineClosed},
        {.zone = "透明_ex1_box", .safeWhen = guardAway, .safe = {S::showTopKeepingButton("up_ex01_box")},
         .fatal = fall("透明_ex1_box", "up_ex01_box", "ex1_ex01_box_er", false), .gameOverZone = "透明_ゲームオーバー１２",
         .writes = {{"ex1_err", true}}, .before = lineClosed},
        {.zone = "透明_ex1_bucket", .safeWhen = guardAway,
         .fatal = fall("透明_ex1_bucket", "up_ex01_bucket", "ex01_bucket_er", true), .gameOverZone = "透明_ゲームオーバー１３",
         .writes = {{"ex1_err", true}}, .before = shownFirst("up_ex01_bucket")},
        // The door of ex02 is watched only while the guard stands in front of it.
        {.zone = "透明_ex2_door", .safeWhen = !Condition::shown("ex_02_obj01"), .safe = {S::showTopKeepingButton("up_ex02_room")},
         .fatal = fall("透明_ex2_door", "up_ex2_door", "ex2_door_er", false), .gameOverZone = "透明_ゲームオーバー２",
         .writes = {{"ex2_err", true}}, .before = lineClosed},
        {.zone = "透明_ex3_hole", .safeWhen = Condition::shown("ex_03_obj"),
         .fatal = fall("透明_ex3_hole", "up_ex03_hole", "ex03_hole_er", true), .gameOverZone = "透明_ゲームオーバー３",
         .writes = {{"ex1_err", false}, {"ex2_err", false}, {"ex3_err", true}}, .before = shownFirst("up_ex03_hole")},
        {.zone = "透明_ex5_ball", .safeWhen = policeAway, .safe = {W(0.1), S::on("透明_ex05_ball_itm")},
         .fatal = fall("透明_ex5_ball", "up_ex05_ball", "ex05_ball_er", true), .gameOverZone = "透明_ゲームオーバー５１",
         .writes = ex5Writes(), .before = shownFirst("up_ex05_ball")},
        {.zone = "透明_ex5_pcroom", .safeWhen = policeAway,
         .safe = {S::closeLine(), S::showTopKeepingButton("up_ex05_pcroom")},
         .fatal = fall("透明_ex5_pcroom", "up_ex5_door", "ex05_door_er", false), .gameOverZone = "透明_ゲームオーバー５２",
         .writes = ex5Writes(), .before = lineClosed},
    };
}

// The order of the rows doesn't set the order of replay; that comes from where each key stands in
// story(). A row with its own redraw must repeat there whatever its steps leave behind for later
// rows and traps.
std::vector<ItemUseRow> st5ItemUses() {
    std::vector<ItemUseRow> rows;
    // This clears ex01 of its guard, puts him at the door of ex02 and switches on the scalpel
    // lock's zone. The lid's own opening saves nothing, so the redraw must also hide the lid and
    // switch its zone off.
    rows.push_back({.item = "smoke",
                    .zone = "透明_ex02_gomi_入れる",
                    .alsoOff = {"透明_ex2_gomi"},
                    .key = "proc61_1入力成功",
                    .steps = {W(1), S::sound("bomb"), S::show("ex02_gomi_ani00"), W(0.9), S::show("ex02_gomi_ani01"), W(1.2),
                              S::show("ex02_gomi_ani02"), W(1.5), S::replace("up_ex02_gomi_ani07"), W(0.7),
                              S::show("ex02_gomi_ani04"), W(0.7), S::show("ex02_gomi_ani05"), W(0.7),
                              S::hide("ex02_gomi_ani03"), S::hide("ex02_gomi_ani04"), S::hide("ex02_gomi_ani05"),
                              S::show("ex02_gomi_ani06"), W(0.7), S::sound("progress"), S::hide("ex02_gomi_ani06"), W(1.5),
                              S::closeKeepingButton(), S::show("ex_02_obj01"), S::show("ex_01_obj"),
                              S::on("透明_input_ex03"), S::hint("6002")},
                    // The bin shows open and empty; its frames are not replayed.
                    .redraw = {S::drop("smoke"), S::off("透明_ex02_gomi_入れる"), S::off("透明_ex2_gomi"),
                               S::show("ex_02_obj01"), S::show("ex_01_obj"), S::off("透明_ex02_gomi_開ける"),
                               S::hide("ex02_gomi_cl"), S::on("透明_input_ex03"), S::hint("6002")}});
    // Two closes in a row, because the close-up "up_ex06_car_up" is opened from "up_ex06_car";
    // only then does the view change to ex05, where the rest plays. "ex_05_obj1" makes the ball
    // and the PC room safe.
    rows.push_back({.item = "ex_mes",
                    .zone = "透明_ex06_car_パンク",
                    .key = "proc62_1入力成功",
                    .steps = {W(1), S::show("ex06_car_up_ani00"), W(1), S::show("ex06_car_up_ani01"), W(1.5),
                              S::closeKeepingButton(), S::closeKeepingButton(), S::sound("bomb"), S::wall("ex05"),
                              S::show("ex06_car_up_ani02"), W(2), S::showTop("up_ex06_car_up_ani06"),
                              S::show("ex06_car_up_ani03"), W(1), S::show("ex06_car_up_ani04"), W(1),
                              S::hide("ex06_car_up_ani03"), S::hide("ex06_car_up_ani04"), S::show("ex06_car_up_ani05"), W(1),
                              S::hide("ex06_car_up_ani02"), S::hide("ex06_car_up_ani05"), S::show("ex_05_obj1"),
                              S::show("ex_06_obj"), S::show("ex06_futa_after"), S::off("透明_ex6_パトカー"), W(1.5),
                              S::sound("progress"), S::closeKeepingButton()},
                    .redraw = {S::drop("ex_mes"), S::off("透明_ex06_car_パンク"), S::show("ex_05_obj1"), S::show("ex_06_obj"),
                               S::show("ex06_futa_after"), S::off("透明_ex6_パトカー")}});
    // The ball from the room; without it the goal's upper close-up opens. Its redraw leaves the
    // goal's close-up as it stood: the goal zone goes off with it.
    rows.push_back({.item = "ball",
                    .zone = "透明_ex04_goal_ue",
                    .alsoOff = {"透明_ex4_goal"},
                    .key = "proc63_1入力成功",
                    .steps = join({{W(1)}, ballIntoTheGoal()}),
                    .redraw = {S::drop("ball"), S::off("透明_ex4_goal"), S::show("04_obj_frisbee"), S::on("透明_ex4_frisbee"),
                               S::off("透明_ex5_ball")},
                    .otherwise = {S::showTopKeepingButton("up_ex04_goal_ue")}});
    // The same throw from the upper close-up, which closes first; the room redraws it once, above.
    rows.push_back({.item = "ball",
                    .zone = "透明_ex04_goal_ue2",
                    .alsoOff = {"透明_ex04_goal_ue", "透明_ex4_goal"},
                    .key = "proc63_1入力成功",
                    .steps = join({{W(1), S::closeKeepingButton(), S::off(kCloseButton), W(1)}, ballIntoTheGoal()})});
    // Both ways out of ex03 and the hole are off while the frisbee flies, and the steps must
    // switch all three on again or the player is stuck in the room. The hole returns after
    // "ex_03_obj" is shown, so its guard already reads safe.
    rows.push_back({.item = "frisbee",
                    .zone = "透明_ex3_フリスビー",
                    .alsoOff = {"移動_ex_03_右", "移動_ex_03_左", "透明_ex3_hole"},
                    .key = "proc64_1入力成功",
                    .steps = {W(1), S::show("ex_03_ani00"), W(0.5), S::hide("ex_03_ani00"), S::show("ex_03_ani01"), W(0.5),
                              S::hide("ex_03_ani01"), S::show("ex_03_ani02"), W(0.5), S::hide("ex_03_ani02"),
                              S::show("ex_03_ani03"), W(0.5), S::hide("ex_03_ani03"), S::show("ex_03_obj"), W(1),
                              S::sound("progress"), S::on("移動_ex_03_右"), S::on("移動_ex_03_左"), S::on("透明_ex3_hole"),
                              S::on("透明_ex03_hole_開ける")},
                    .keepButton = true,
                    .alsoZones = {"透明_ex3_フリスビー２"}});
    // The sequence ends inside the bucket's close-up without closing it, so the close button and
    // the bucket's zone have to be switched on by hand. Hiding "ex_02_obj01" makes the door of
    // ex02 safe again, and with it the way to the map's lock.
    rows.push_back({.item = "cash",
                    .zone = "透明_バケツにお金入れる",
                    .alsoOff = {"透明_ex1_bucket"},
                    .key = "proc66_1入力成功",
                    .steps = {W(1), S::show("ex01_bucket_ani00"), W(1.5), S::replace("up_ex01_bucket_ani04"), W(1),
                              S::show("ex01_bucket_ani02"), W(1), S::hide("ex01_bucket_ani01"), S::hide("ex01_bucket_ani02"),
                              S::show("ex01_bucket_ani03"), W(1), S::sound("progress"), S::hide("ex01_bucket_ani03"),
                              S::hide("ex_02_obj01"), W(0.5), S::on(kCloseButton), S::on("透明_ex1_bucket"),
                              S::hide("ex01_bucket_ani00"), S::hint("6005")}});
    return rows;
}

// In the first three rows the pressed zone goes off at once and the zone underneath comes on after
// 0.5, so one press can't do both. The bin and the left box act only while their lid picture
// shows; a press after that just closes the line. Their open state comes back through the redraw
// of proc61_1入力成功 and itm_smoke. The frisbee's zone stays on here, so its close-up can be opened
// again until the item is taken.
std::vector<Scripted> st5Openings() {
    return {
        {.zone = "透明_ex02_gomi_開ける",
         .steps = {S::closeLine(), S::when(Condition::shown("ex02_gomi_cl"),
                                           {S::off("透明_ex02_gomi_開ける"), S::hide("ex02_gomi_cl"), W(0.5),
                                            S::on("透明_ex02_gomi_入れる")})}},
        {.zone = "透明_ex02_room_lef_box_open",
         .steps = {S::closeLine(), S::when(Condition::shown("ex02_room_lef_box_cl"),
                                           {S::off("透明_ex02_room_lef_box_open"), S::hide("ex02_room_lef_box_cl"),
                                            S::show("ex02_room_lef_box_itm"), W(0.5), S::on("透明_ex02_room_lef_box_item")})}},
        {.zone = "透明_ex03_hole_開ける",
         .steps = {S::closeLine(), S::off("透明_ex03_hole_開ける"), S::hide("ex03_hole_cl"), W(0.5),
                   S::on("透明_ex03_hole_入る")}},
        {.zone = "透明_ex4_frisbee",
         .steps = {S::closeLine(), S::showTopKeepingButton("up_ex04_frisbee"), W(0.2), S::on("透明_ex04_frisbee_itm")}},
    };
}
