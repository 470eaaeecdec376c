#include "stages/st0/st0Lamp.h"

#include "platform/Log.h"
#include "stages/template/StageScript.h"

using platform::Log;
using namespace stagekit;

namespace {

using S = UseStep;

const char* const kSocket1 = "透明_03_right_desk_lamp_1";
const char* const kSocket2 = "透明_03_right_desk_lamp_2";
const char* const kReplay = "透明_03_right_desk_lamp_3";
const char* const kFanCover = "透明_01_left_fan_1";
const char* const kFanHousing = "透明_01_left_fan_2";

// One bulb in: the lamp with one bulb, the wall's first overlay.
UseSteps oneBulbShown() { return {S::show("03_right_desk_lamp_cl02"), S::show("bg_03_obj01"), S::show("03_right_cl02")}; }
// Both in: the complete lamp.
UseSteps twoBulbsShown() {
    return {S::hide("03_right_desk_lamp_cl01"), S::hide("03_right_desk_lamp_cl02"), S::show("bg_03_obj01"),
            S::show("bg_03_obj02"), S::hide("03_right_cl01"), S::hide("03_right_cl02")};
}

UseSteps fanCover() {
    return {S::store("proc_01_left_fan_入力成功"), S::off(kFanCover), S::show("01_left_fan_op"), S::hide("01_left_fan_cl"),
            UseStep::wait(0.5), S::on(kFanHousing)};
}

ItemUseRow windmillRow() {
    UseSteps steps = {S::wait(0.7),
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
    for (const UseStep& s : frames("01_left_wimill", 0, {1.0, 1.0, 1.0, 1.0})) steps.push_back(s);
    for (const UseStep& s : UseSteps{S::sound("progress"), S::show("01_left_wimill_ani04"), S::show("01_left_cl04"),
                                     S::wait(2.5), S::close(), S::wait(1.0), S::show("01_left_cl04_ani00"), S::wait(1.0),
                                     S::show("01_left_cl04_ani01"), S::wait(0.5),
                                     // The close button stays off: the all-clear zone is the way on.
                                     S::on("透明_オールクリアー"), S::off("透明_01_left_1")})
        steps.push_back(s);
    // No key: after a reload the fan is back in the box and the ending can be played again.
    return {"fan", kFanHousing, {}, "", std::move(steps), "", {}};
}

}  // namespace

const std::vector<int>& st0Lamp::pattern() {
    static const std::vector<int> p{1, 1, 2, 2, 1, 2, 1};
    return p;
}

UseSteps st0Lamp::signal() {
    UseSteps out;
    const auto& p = pattern();
    for (size_t i = 0; i < p.size(); ++i) {
        const std::string frame = p[i] == 1 ? "03_right_desk_lamp_ani00" : "03_right_desk_lamp_ani01";
        out.push_back(S::show(frame));
        out.push_back(S::wait(kLit));
        out.push_back(S::hide(frame));
        out.push_back(S::wait(i + 1 == p.size() ? kLastDark : kDark));
    }
    return out;
}

st0Lamp::st0Lamp(StageScript& room) : room_(platform::handleOf(&room)), windmill_(windmillRow(), room) {}

platform::Sequence st0Lamp::socket(platform::Handle<StageScript> room, bool second) {
    StageScript* r = room.get();
    if (!r || !r->基礎 || !r->基礎->itembox) co_return;
    const std::string selected = r->基礎->itembox->選択中アイテム名;
    // Either bulb fits either socket; anything else is silently refused.
    std::string bulb;
    if (selected == "z_itm_bulb01") bulb = "bulb01";
    else if (selected == "z_itm_bulb02") bulb = "bulb02";
    else co_return;
    const std::string key = "z_itm_" + bulb + (second ? "_2_つける" : "_つける");
    UseSteps steps;
    if (second) steps.push_back(S::off(kCloseButton));
    steps.push_back(S::off(second ? kSocket2 : kSocket1));
    steps.push_back(S::drop(bulb));
    steps.push_back(S::sound("fit"));
    steps.push_back(S::store(key));
    if (!second) {
        // The close button stays on: the player may leave during the short wait.
        steps = join({steps, oneBulbShown(), {S::wait(0.5), S::on(kSocket2)}});
    } else {
        steps = join({steps, twoBulbsShown(), {S::wait(kBeforeSignal)}, signal(), {S::on(kReplay), S::on(kCloseButton)}});
    }
    co_await ItemUse::play(room, std::move(steps));
}

platform::Sequence st0Lamp::firstSocket() const { return socket(room_, false); }
platform::Sequence st0Lamp::secondSocket() const { return socket(room_, true); }

platform::Sequence st0Lamp::replaySignal() const {
    return ItemUse::play(room_, join({{S::off(kCloseButton), S::off(kReplay), S::wait(kBeforeSignal)}, signal(),
                                      {S::on(kReplay), S::on(kCloseButton)}}));
}

platform::Sequence st0Lamp::windmillEnding() const { return windmill_.use(); }

Bindings st0Lamp::bindings() const {
    Bindings out;
    StageScript* room = room_.get();
    if (!room) return out;
    const st0Lamp self = *this;
    out.push_back({kSocket1, SequenceHandler([self](SceneObject&) { return self.firstSocket(); })});
    out.push_back({kSocket2, SequenceHandler([self](SceneObject&) { return self.secondSocket(); })});
    out.push_back({kReplay, SequenceHandler([self](SceneObject&) { return self.replaySignal(); })});
    out.push_back(ItemUse::scripted(*room, kFanCover, fanCover()));
    out.push_back(windmill_.binding());
    return out;
}

RedrawBlock st0Lamp::redrawBlock(const std::string& flag) const {
    StageScript* room = room_.get();
    if (!room) return {flag, {}};
    for (const char* bulb : {"bulb01", "bulb02"}) {
        if (flag == std::string("z_itm_") + bulb + "_つける")
            return ItemUse::block(*room, flag, join({{S::off(kSocket1), S::drop(bulb)}, oneBulbShown(), {S::on(kSocket2)}}));
        if (flag == std::string("z_itm_") + bulb + "_2_つける")
            return ItemUse::block(*room, flag, join({{S::off(kSocket2), S::drop(bulb)}, twoBulbsShown(), {S::on(kReplay)}}));
    }
    if (flag == "proc_01_left_fan_入力成功")
        return ItemUse::block(*room, flag,
                              {S::off(kFanCover), S::show("01_left_fan_op"), S::hide("01_left_fan_cl"), S::on(kFanHousing)});
    Log::error("st0Lamp: その旗の描画ブロックはありません flag=" + flag);
    return {flag, {}};
}

RedrawBlocks st0Lamp::redrawBlocks() const {
    RedrawBlocks out;
    for (const char* flag : {"z_itm_bulb01_つける", "z_itm_bulb02_つける", "z_itm_bulb01_2_つける", "z_itm_bulb02_2_つける",
                             "proc_01_left_fan_入力成功"})
        out.push_back(redrawBlock(flag));
    return out;
}
