#include "stages/st4/st4ItemUses.h"

#include <string>

using namespace stagekit;

namespace {

using S = Step;

// Frames shown one after the other, each hiding the one before.
Steps flipBook(const std::string& place, int from, int to, double wait) {
    Steps out;
    for (int k = from; k <= to; ++k) {
        if (k > from) out.push_back(S::hide(place + "_ani" + padded(k - 1, 2)));
        out.push_back(S::show(place + "_ani" + padded(k, 2)));
        out.push_back(S::wait(wait));
    }
    return out;
}

}  // namespace

const std::vector<ItemUseRow>& st4ItemUses() {
    static const std::vector<ItemUseRow> rows{
        // The card fits the desk's hollow; the close button is left alone.
        {.item = "trump", .zone = "透明_16_トランプ合わせる", .key = "proc_53_入力成功",
         .steps = {S::wait(1), S::sound("progress"), S::hide("16_room_desk_up_cl"), S::hide("16_room_desk_cl")},
         .keepButton = true},
        {.item = "glasscut", .zone = "透明_16_ガラスを切る", .key = "proc_55_入力成功",
         .steps = join({{S::wait(1)}, frames("16_room_box", 0, {0.7, 0.7, 0.7, 1.5}),
                        {S::sound("progress"), S::show("16_room_box_ani04"), S::wait(0.7), S::hide("16_room_box_cl")},
                        hideAll(frameNames("16_room_box", 0, 4)),
                        {S::wait(0.5), S::on(kCloseButton), S::on("透明_16_room_box_itm")}})},
        // The door of bg15 goes with the padlock; the redraw leaves both lids as the scene has them,
        // out of reach behind the door zone.
        {.item = "padlockkey", .zone = "透明_15_南京錠_開ける", .alsoOff = {"透明_15_door"}, .key = "proc_56_入力成功",
         .steps = join({{S::wait(1)}, frames("15_door_lock", 0, {0.7, 0.7, 0.7}),
                        {S::show("15_door_lock_ani03"), S::sound("unlock"), S::wait(0.7), S::show("15_door_lock_ani04"),
                         S::wait(1.3)},
                        hideAll(frameNames("15_door_lock", 0, 4)),
                        {S::hide("15_door_lock_cl"), S::show("15_door_lock_ani05"), S::wait(1.3), S::close(), S::wait(0.7),
                         S::hide("15_door_lock_ani05"), S::hide("15_door_cl"), S::show("bg_15_obj"), S::wait(1.3),
                         S::closeKeepingButton(), S::showTopKeepingButton("up_15_room"), S::on("透明_15_room"),
                         S::hint("5005")}}),
         .redraw = {S::drop("padlockkey"), S::off("透明_15_door"), S::on("透明_15_room"), S::show("bg_15_obj"),
                    S::hint("5005")}},
        {.item = "pick", .zone = "透明_15_room_car_割る", .key = "proc_58_入力成功",
         .steps = join({{S::wait(1)}, frames("15_room_car", 0, {0.7, 1.5}),
                        {S::sound("glass-crack"), S::show("15_room_car_ani02"), S::wait(1.5), S::show("15_room_car_ani03"),
                         S::wait(1.5), S::sound("progress")},
                        hideAll(frameNames("15_room_car", 0, 3)),
                        {S::hide("up_15_room_car_cl"), S::wait(0.5), S::on(kCloseButton), S::on("透明_15_room_car_入る")}})},
        // The hood: the wrong item or none rattles it and changes nothing. The redraw shows the open
        // hood over its closed picture, which it leaves shown.
        {.item = "barl", .zone = "透明_15_バールで開ける", .key = "proc_60_入力成功",
         .steps = join({{S::wait(1)}, flipBook("15_room_car_up", 0, 5, 0.7),
                        {S::hide("15_room_car_up_cl"), S::hide("15_room_car_up_ani05"), S::show("15_room_car_up_ani06"),
                         S::sound("progress"), S::wait(0.5), S::on(kCloseButton), S::on("透明_15_バールで開ける_up")}}),
         .redraw = {S::drop("barl"), S::off("透明_15_バールで開ける"), S::on("透明_15_バールで開ける_up"),
                    S::show("15_room_car_up_ani06")},
         .otherwise = {S::sound("lock"), S::wait(0.5), S::show("15_room_car_up_er_ani00"), S::wait(0.5),
                       S::hide("15_room_car_up_er_ani00")}},
        // The drive out saves nothing: "itm_car" stays set, and a reload gives the car back.
        {.item = "car", .zone = "透明_gate88", .alsoOff = {"透明_18_gate", "移動_bg_18_左"},
         .steps = {S::wait(1), S::show("18_gate_ani00"), S::wait(1.5), S::close(), S::show("18_gate_ani01"), S::wait(0.5),
                   S::hide("18_gate_ani01"), S::show("18_gate_ani02"), S::sound("car-drift"), S::wait(1.5),
                   S::hide("18_gate_ani02"), S::show("18_gate_ani03"), S::wait(1), S::showTop("up_18_gate"),
                   S::show("18_gate_ani04"), S::wait(0.5), S::show("18_gate_ani05"), S::wait(0.5), S::show("18_gate_ani06"),
                   S::wait(0.5), S::show("18_gate_ani07"), S::wait(0.5), S::on("透明_オールクリアー")}},
    };
    return rows;
}
