#include "stages/st4/st4.h"

#include "stages/st4/st4ItemUses.h"
#include "stages/st4/st4Locks.h"

using namespace stagekit;

namespace {
using S = Step;
}  // namespace

// Stage "4", hint ids 5001 ..; four ids have no third hint. The music starts after the first id.
st4::st4()
    : StageScript({.stage = "4",
                   .itemFolder = "02up_5/",
                   .firstHint = "5001",
                   .noThirdHint = {"5001", "5002", "5004", "5005"},
                   .firstView = {S::music("bgm_grandpa")}}) {}
st4::~st4() = default;

// ---------------------------------------------------------------- tables

const std::vector<Move>& st4::moves() {
    // A line bg13 .. bg15, bg17, bg18; bg16 lies behind bg15.
    static const std::vector<Move> rows{
        {"移動_bg_13_右", "bg14"}, {"移動_bg_14_左", "bg13"},   {"移動_bg_14_右", "bg15"}, {"移動_bg_15_左", "bg14"},
        {"移動_bg_15_右", "bg17"}, {"移動_bg_15_奥", "bg16"},   {"移動_bg_16_back", "bg15"}, {"移動_bg_17_左", "bg15"},
        {"移動_bg_17_右", "bg18"}, {"移動_bg_18_左", "bg17"},
    };
    return rows;
}

const std::vector<LookCloser>& st4::looks() {
    static const std::vector<LookCloser> rows{
        {"透明_13_center", "up_13_cen"},
        {"透明_13_cen_ドアアップ", "up_13_cen_door"},
        {"透明_lock_11", "lock_11"},
        {"透明_13_room", "up_13_room"},
        {"透明_13_room_棚橋", "up_13_room_box"},
        {"透明_13_room_シンク", "up_13_room_sink"},
        {"透明_13_room_ポット", "up_13_room_jar"},
        {"透明_13_room_ヒント", "up_13_room_hint"},
        {"透明_14_door", "up_14_door"},
        {"透明_lock_09", "lock_09"},
        {"透明_14_room", "up_14_room"},
        {"透明_14_cen_デスク", "up_14_room_dai"},
        {"透明_14_cen_棚", "up_14_room_tana"},
        {"透明_14_cen_ゴミ箱", "up_14_room_gomi"},
        {"透明_14_cen_パイプ", "up_14_room_pipe"},
        {"透明_15_door", "up_15_door"},
        {"透明_15_door_up", "up_15_door_lock"},
        {"透明_15_room", "up_15_room"},
        {"透明_15_room_memo", "up_15_room_memo"},
        {"透明_15_room_car", "up_15_room_car"},
        {"透明_15_room_wall", "up_15_room_wall"},
        {"透明_15_room_car_入る", "up_15_room_car_up"},
        {"透明_16_door", "up_16_door"},
        {"透明_lock_08", "lock_08"},
        {"透明_16_room", "up_16_room"},
        {"透明_16_cen_デスク", "up_16_room_desk"},
        {"透明_16_cen_デスク_up", "up_16_room_desk_up"},
        {"透明_16_cen_ショーケース", "up_16_room_box"},
        {"透明_16_cen_洗面台", "up_16_room_sink"},
        {"透明_16_cen_ポスター", "up_16_room_poster"},
        {"透明_17_center", "up_17_cen"},
        {"透明_17_cen_door", "up_17_cen_door"},
        {"透明_17_cen_ドラム", "up_17_cen_drum"},
        {"透明_lock_12", "lock_12"},
        {"透明_17_room", "up_17_room"},
        {"透明_17_room_右", "up_17_room_rig"},
        {"透明_17_room_左", "up_17_room_lef"},
        {"透明_18_gate", "up_18_gate"},
    };
    return rows;
}

const std::vector<Take>& st4::takes() {
    // No take moves the hint on.
    static const std::vector<Take> rows{
        {.zone = "透明_14_room_dai_itm", .item = "trump", .picture = "14_room_dai_itm"},
        {.zone = "透明_16_room_box_itm", .item = "padlockkey", .picture = "16_room_box_itm", .alsoHidden = {"16_room_cl"}},
        {.zone = "透明_15_room_memo_itm", .item = "alphabet", .picture = "15_room_memo_itm", .alsoHidden = {"15_room_itm"}},
        {.zone = "透明_13_room_box_item", .item = "pick", .picture = "13_room_box_itm"},
        {.zone = "透明_17_room_lef_item", .item = "barl", .picture = "17_room_lef_itm"},
    };
    return rows;
}

namespace {

// A box whose lid lifts off at a tap; the item inside is taken by its own zone. Not saved: a box
// left open with its item inside is closed again after a reload.
Scripted box(const std::string& place, const std::string& takeZone) {
    return {.zone = "透明_" + place + "_open",
            .steps = {S::closeLine(), S::off("透明_" + place + "_open"), S::hide(place + "_cl"), S::show(place + "_itm"),
                      S::wait(0.5), S::on(takeZone)}};
}

}  // namespace

const std::vector<Scripted>& st4::scriptedZones() {
    static const std::vector<Scripted> rows{
        // Yes at the car prompt: the three close-ups down to the wall close and the car is an item.
        {.zone = "透明_15_dai_up_neji_yes1",
         .steps = {S::closeLine(), S::sound("get"), S::closeKeepingButton(), S::closeKeepingButton(), S::closeKeepingButton(),
                   S::put("car"), S::store("itm_car"), S::showTopKeepingButton("z_itm_car"), S::show("15_room_after"),
                   S::off("透明_15_room_car")},
         .flag = "itm_car",
         .plain = true},
        // No: back to the cord, which can spark again; nothing saved.
        {.zone = "透明_15_dai_up_neji_no1",
         .steps = {S::closeLine(), S::closeKeepingButton(), S::on("透明_15_car_cord_火花"),
                   S::hide("15_room_car_up_cord_ani00"), S::hide("15_room_car_up_cord_ani01"), S::hide("15_dai_up_yes_no"),
                   S::off("透明_15_dai_up_neji_yes1"), S::off("透明_15_dai_up_neji_no1")},
         .plain = true},
        box("13_room_box", "透明_13_room_box_item"),
        box("17_room_lef", "透明_17_room_lef_item"),
        // Under the opened hood: the cord's close-up, whose spark zone waits a moment.
        {.zone = "透明_15_バールで開ける_up",
         .steps = {S::closeLine(), S::showTopKeepingButton("up_15_room_car_up_cord"), S::off("透明_15_car_cord_火花"),
                   S::wait(0.3), S::on("透明_15_car_cord_火花")}},
        // The spark starts the engine and asks whether to take the car; the close button stays off.
        {.zone = "透明_15_car_cord_火花",
         .steps = {S::closeLine(), S::off("透明_15_car_cord_火花"), S::off(kCloseButton), S::wait(1),
                   S::show("15_room_car_up_cord_ani00"), S::wait(1.5), S::sound("car-engine"),
                   S::show("15_room_car_up_cord_ani01"), S::wait(1.5), S::show("15_dai_up_yes_no"),
                   S::on("透明_15_dai_up_neji_yes1"), S::on("透明_15_dai_up_neji_no1")}},
    };
    return rows;
}

const std::vector<std::string>& st4::story() {
    static const std::vector<std::string> flags{
        "proc_51_入力成功", "proc_52_入力成功", "itm_trump",        "proc_53_入力成功", "proc_54_入力成功", "proc_55_入力成功",
        "itm_padlockkey",   "proc_56_入力成功", "itm_alphabet",     "proc_57_入力成功", "itm_pick",         "proc_58_入力成功",
        "proc_59_入力成功", "itm_barl",         "proc_60_入力成功", "itm_car",
    };
    return flags;
}

// ---------------------------------------------------------------- set-up and redraw

void st4::beforeSetup() { showWall("bg13"); }

Bindings st4::bindings() {
    // Built here, not at creation: the locks need the base, which is ready only now.
    parts_.build(*this, st4DialLocks(), st4SequenceLocks(), st4ItemUses());
    Bindings b = each(moves());
    append(b, each(looks()));
    append(b, each(takes()));
    append(b, each(scriptedZones()));
    // Past the gate: the clear sound, then the ending view; the music plays on.
    b.push_back(allClear({.zone = "透明_オールクリアー", .endingView = "bg_ed", .keepsMusic = true}));
    // The fifth page records the clear and moves on to stage 5, with no clear screen.
    append(b, textPages({.zone = "btn_ed",
                         .pages = {"txt01", "txt02", "txt03", "txt04", "txt05"},
                         .counter = &選択中のST00入力1,
                         .finish = {},
                         .finishSteps = {S::clearRecord(), S::scene("st5")}}));
    append(b, parts_.bindings());
    return b;
}

RedrawBlocks st4::redrawBlocks() {
    // Every source hands its blocks by flag; the kit runs them in story order.
    RedrawBlocks all = parts_.redrawBlocks();
    const auto& t = takes();
    for (size_t i : {0u, 1u, 2u}) all.push_back(replay(t[i]));
    // The opened boxes' take zones: the box's own zone goes too, and its lid.
    all.push_back(block("itm_pick", {S::put("pick"), S::off("透明_13_room_box_item"), S::off("透明_13_room_box_open"),
                                     S::hide("13_room_box_itm"), S::hide("13_room_box_cl")}));
    all.push_back(block("itm_barl", {S::put("barl"), S::off("透明_17_room_lef_item"), S::off("透明_17_room_lef_open"),
                                     S::hide("17_room_lef_itm"), S::hide("17_room_lef_cl")}));
    for (const Scripted& z : scriptedZones())
        if (!z.flag.empty()) all.push_back(replay(z));
    return all;
}
