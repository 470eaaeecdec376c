#pragma once
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "stages/template/Handler.h"
#include "stages/template/ItemUse.h"

namespace stagekit {
class StageScript;
}

// st0's fourteen item uses, with the pump cut-scene (the handle's use), the cover opener
// "透明_02_center_1" and the timed take of the shovel "透明_02_left_tana_cl_left_shita_itm".
//
// Usage, in st0 (build it inside bindings(), where 基礎 is set, and keep it for redrawBlocks()):
//   uses_.emplace(*this);
//   append(b, uses_->bindings());   // one binding per zone; bind nothing else to these zones
// In redrawBlocks(), each block goes at its place in story order, by its flag:
//   after "itm_cutter":           redrawBlock("proc_cutter_入力成功")
//   after "itm_driver":           redrawBlock("proc_driver_入力成功")    (then the lamp's four)
//   after "itm_axe":              redrawBlock("proc_axe_入力成功")
//   after "itm_hexbar":           redrawBlock("proc_hexbar_入力成功")
//   after "itm_wheel":            redrawBlock("proc_wheel_入力成功")
//   after "itm_hammer":           redrawBlock("proc_hammer_入力成功")
//   after "itm_handle":           redrawBlock("proc_handle_入力成功")
//   after "itm_square":           redrawBlock("proc_square_入力成功")
//   after "itm_pan":              redrawBlock("proc_pan_入力成功")
//   after "itm_amp":              redrawBlock("proc_amp_入力成功")
//   after "proc_15入力成功":       redrawBlock("itm_shovel")             (the timed take)
//   after "itm_shovel":           redrawBlock("proc_shovel_入力成功")
//   after "itm_key":              redrawBlock("proc_totte_入力成功"), then redrawBlock("proc_key_入力成功")
//   after "itm_wrench":           redrawBlock("proc_02_center_入力成功"), then redrawBlock("itm_fan")
// (then the lamp's fan cover block last). redrawBlocks() gives all of them in that order.
class st0ItemUses {
public:
    explicit st0ItemUses(stagekit::StageScript& room);

    stagekit::Bindings bindings() const;
    stagekit::RedrawBlocks redrawBlocks() const;
    // The block that reads this flag; an unknown flag logs and gives an empty block, which the
    // redraw skips.
    stagekit::RedrawBlock redrawBlock(const std::string& flag) const;

    // The rows, in the order of the uses' table.
    static const std::vector<stagekit::ItemUseRow>& rows();

private:
    platform::Handle<stagekit::StageScript> room_;
    std::vector<stagekit::ItemUse> uses_;
};
