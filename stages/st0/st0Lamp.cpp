/*
 * Builds the sequences of the desk lamp and of the windmill ending from shared pieces. A tap on a
 * socket checks which bulb is selected, fits it and saves a key for that pair of bulb and socket;
 * the second bulb runs the blink signal and then switches on the replay zone, which runs the same
 * signal again. The fan goes a separate way: its cover switches on the housing, and the housing
 * takes the fan.
 */
#include "stages/st0/st0Lamp.h"

using namespace stagekit;

namespace st0lamp {

namespace {

using S = Step;

const char* const kSocket1 = "透明_03_right_desk_lamp_1";
const char* const kSocket2 = "透明_03_right_desk_lamp_2";
const char* const kReplay = "透明_03_right_desk_lamp_3";
const char* const kFanCover = "透明_01_left_fan_1";
const char* const kFanHousing = "透明_01_left_fan_2";

// One bulb in: the lamp with one bulb, the wall's first overlay.
Steps oneBulbShown() { return {S::show("03_right_desk_lamp_cl02"), S::show("bg_03_obj01"), S::show("03_right_cl02")}; }
// Both in: the complete lamp.
Steps twoBulbsShown() {
    // Hides the one-bulb pictures as well, since oneBulbShown put them up when the first socket
    // was filled.
    return {S::hide("03_right_desk_lamp_cl01"), S::hide("03_right_desk_lamp_cl02"), S::show("bg_03_obj01"),
            S::show("bg_03_obj02"), S::hide("03_right_cl01"), S::hide("03_right_cl02")};
}

Steps signal() {
    Steps out;
    const auto& p = pattern();
    // Each blink is show, wait, hide, wait, so no two frames overlap. Seven lit times of 1.0, six
    // dark ones of 1.0 and a last one of 0.5 make 13.5.
    for (size_t i = 0; i < p.size(); ++i) {
        const std::string frame = p[i] == 1 ? "03_right_desk_lamp_ani00" : "03_right_desk_lamp_ani01";
        out.push_back(S::show(frame));
        out.push_back(S::wait(kLit));
        out.push_back(S::hide(frame));
        out.push_back(S::wait(i + 1 == p.size() ? kLastDark : kDark));
    }
    return out;
}

// Gives four distinct keys: bulb01 in the first socket is "z_itm_bulb01_つける", bulb02 in the second
// "z_itm_bulb02_2_つける".
std::string socketKey(const std::string& bulb, bool second) { return "z_itm_" + bulb + (second ? "_2_つける" : "_つける"); }

// A bulb into a socket.
Steps socket(const std::string& bulb, bool second) {
    Steps steps;
    // The signal is long, so the close button goes off before anything else and returns with the
    // replay zone at the very end.
    if (second) steps.push_back(S::off(kCloseButton));
    steps.push_back(S::off(second ? kSocket2 : kSocket1));
    steps.push_back(S::drop(bulb));
    steps.push_back(S::sound("fit"));
    steps.push_back(S::store(socketKey(bulb, second)));
    // With one bulb the close button stays on: the player may leave during the short wait.
    if (!second) return join({steps, oneBulbShown(), {S::wait(0.5), S::on(kSocket2)}});
    return join({steps, twoBulbsShown(), {S::wait(kBeforeSignal)}, signal(), {S::on(kReplay), S::on(kCloseButton)}});
}

// Either bulb fits either socket; anything else is silently refused.
Steps eitherBulb(bool second) {
    return {S::when(Condition::selected("bulb01"), socket("bulb01", second),
                    {S::when(Condition::selected("bulb02"), socket("bulb02", second))})};
}

ItemUseRow windmillRow() {
    // The waits add up to 17.2. Frames 0 to 3 run by number; frame 04 is by hand so that it comes
    // with the sound.
    Steps steps = {S::wait(0.7),
                   S::show("01_left_fan_op_up_ani03"),
                   S::wait(1.0),
                   S::hide("01_left_fan_cl"),
                   S::hide("01_left_fan_op"),
                   S::hide("01_left_fan_op_up_ani03"),
                   S::show("01_left_fan_ani00"),
                   S::wait(1.0),
                   S::show("01_left_fan_ani01"),
                   S::show("bg_01_obj07"),
                   S::show("01_left_cl03"),
                   S::wait(2.0),
                   S::close(),
                   S::wait(2.5),
                   S::showTop("up_01_left_wimill"),
                   S::wait(1.0)};
    steps = join({steps, frames("01_left_wimill", 0, {1.0, 1.0, 1.0, 1.0}),
                  {S::sound("progress"), S::show("01_left_wimill_ani04"), S::show("01_left_cl04"), S::wait(2.5),
                   S::close(), S::wait(1.0), S::show("01_left_cl04_ani00"), S::wait(1.0), S::show("01_left_cl04_ani01"),
                   S::wait(0.5),
                   // The close button stays off: the all-clear zone is the way on.
                   S::on("透明_オールクリアー"), S::off("透明_01_left_1")}});
    return {.item = "fan", .zone = kFanHousing, .steps = std::move(steps)};
}

}  // namespace

// Must equal the answer of lock 06 in st0SequenceLocks, which is written out there a second time.
const std::vector<int>& pattern() {
    static const std::vector<int> p{1, 1, 2, 2, 1, 2, 1};
    return p;
}

const std::vector<Scripted>& zones() {
    // The socket rows have no flag, because the key depends on the bulb chosen; socketSteps lists
    // those keys. The replay switches itself off first, so a second tap cannot start a second
    // signal.
    static const std::vector<Scripted> rows{
        {.zone = kSocket1, .steps = eitherBulb(false)},
        {.zone = kSocket2, .steps = eitherBulb(true)},
        {.zone = kReplay,
         .steps = join({{S::off(kCloseButton), S::off(kReplay), S::wait(kBeforeSignal)},
                        signal(),
                        {S::on(kReplay), S::on(kCloseButton)}})},
        {.zone = kFanCover,
         .steps = {S::store("proc_01_left_fan_入力成功"), S::off(kFanCover), S::show("01_left_fan_op"),
                   S::hide("01_left_fan_cl"), S::wait(0.5), S::on(kFanHousing)},
         .flag = "proc_01_left_fan_入力成功"},
    };
    return rows;
}

const std::vector<Scripted>& socketSteps() {
    static const std::vector<Scripted> rows = [] {
        // The first socket's rows come before the second's. Replayed in that order, both bulbs end
        // as the complete lamp; the other way round, the one-bulb picture would come back and the
        // second socket would be on again.
        std::vector<Scripted> r;
        for (bool second : {false, true})
            for (const char* bulb : {"bulb01", "bulb02"})
                r.push_back({.zone = second ? kSocket2 : kSocket1,
                             .steps = socket(bulb, second),
                             .flag = socketKey(bulb, second)});
        return r;
    }();
    return rows;
}

const ItemUseRow& windmill() {
    static const ItemUseRow row = windmillRow();
    return row;
}

}  // namespace st0lamp
