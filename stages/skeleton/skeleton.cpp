/*
 * Gives a small room as tables of zones, pictures and flags, which reach the base class in two
 * forms: tap handlers from bindings() and replay blocks from redrawBlocks(). Both forms draw on
 * takes() and loupe(), so a tap and a redraw work from the same rows. The flags in story() tie the
 * two together, and each of the seven has its block in redrawBlocks().
 */
#include "stages/skeleton/skeleton.h"

#include "framework/env/GameEnv.h"
#include "framework/state/GameStat.h"

using namespace stagekit;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;

// Stage "8" with hint ids 9001 ..: a copy takes its own stage number, item folder and ids.
skeleton::skeleton()
    : StageScript({.stage = "8",
                   .itemFolder = "skeleton/",
                   .firstHint = "9001",
                   .noThirdHint = {"9003", "9006"},
                   .firstView = openingOrWall()}) {}

Steps skeleton::openingOrWall() {
    return {Step::when(Condition::flag("オープニング終了"), {Step::music("bgm"), Step::wall("bg_01")}, {Step::wall("bg_op")})};
}

// Yields the id beside the first flag still unset. With the lens taken and the frame not, that is
// "9004"; with both taken it falls through to "9005".
HintId skeleton::lensOrFrame() { return HintId::firstUnset({{"itm_lens", "9003"}, {"itm_frame", "9004"}}, "9005"); }

std::vector<Take> skeleton::takes() {
    return {{.zone = "透明_01_desk_itm", .item = "coin", .picture = "01_desk_itm", .alsoHidden = {"bg_01_obj_itm"}, .hint = "9002"},
            {.zone = "透明_03_shelf_itm", .item = "lens", .picture = "03_shelf_itm", .hint = lensOrFrame()},
            {.zone = "透明_02_box_up_itm", .item = "frame", .picture = "02_box_up_itm", .hint = lensOrFrame()}};
}

Combine skeleton::loupe() { return {"lens", "frame", "loupe", "9006"}; }

const std::vector<std::string>& skeleton::story() {
    static const std::vector<std::string> flags{"proc_1入力成功", "itm_coin",           "itm_lens",      "itm_frame",
                                                "itm_loupe",      "proc_coin_入力成功", "proc_2入力成功"};
    return flags;
}

Bindings skeleton::bindings() {
    const Move moves[] = {{"移動_bg01_左", "bg_02"}, {"移動_bg02_左", "bg_03"}, {"移動_bg03_左", "bg_01"},
                          {"移動_bg01_右", "bg_03"}, {"移動_bg02_右", "bg_01"}, {"移動_bg03_右", "bg_02"}};
    const LookCloser looks[] = {{"透明_bg01_1", "up_01_desk"},   {"透明_bg03_1", "up_03_shelf"},
                                {"透明_bg03_2", "up_03_window"}, {"透明_input_01", "input_01"},
                                {"透明_input_02", "input_02"},   {"透明_02_box_2", "up_02_box_up"}};
    Bindings b = each(moves);
    append(b, each(looks));
    append(b, each(takes()));
    append(b, combine(loupe()));
    // The values stand in the order opener, close-up, frame, uncovering zone, gated zone. The
    // gated zone, 透明_02_box_2, also has a row in looks, which opens up_02_box_up.
    append(b, reveal({"透明_bg02_1", "up_02_box", "02_box_ani00", "透明_02_box_1", "透明_02_box_2"}));
    // The flag set here is the one openingOrWall() tests; without it the next start would show the
    // opening again.
    append(b, textPages({"btn_op", {"txt01", "txt02"}, &選択中のop入力, [this] {
                             GameEnv::bgm再生("bgm");
                             GameStat::set状態("オープニング終了", true);
                             showWall("bg_01");
                         }}));
    append(b, textPages({"btn_ed", {"ttxt01", "ttxt02", "ttxt03"}, &選択中のed入力, [this] { 基礎->オールクリア表示(); }}));
    append(b, allClear({"透明_オールクリアー", "bgm", 3, "bg_ed"}));
    return b;
}

RedrawBlocks skeleton::redrawBlocks() {
    // The rows are replayed by index, so a fourth row in takes() would be bound by each(takes())
    // but not replayed until it gets its own line below.
    const auto t = takes();
    return {
        block("proc_1入力成功",
              {Step::off("透明_input_01"), Step::hide("03_shelf_cl"), Step::show("03_shelf_itm"), Step::on("透明_03_shelf_itm")}),
        replay(t[0]),
        replay(t[1]),
        replay(t[2]),
        replay(loupe()),
        block("proc_coin_入力成功", {Step::drop("coin"), Step::show("bg_01_obj01")}),
        block("proc_2入力成功", {Step::off("透明_input_02"), Step::on("透明_オールクリアー"), Step::hint("9007")}),
    };
}
