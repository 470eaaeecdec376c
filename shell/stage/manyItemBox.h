#pragma once
#include <string>

#include "framework/items/ItemBox.h"
#include "platform/Sequence.h"

// The item box of every stage: pages of six cells that slide sideways, one page width a tap, with
// an arrow shown only where there is a page to go to.
class manyItemBox : public com::zelkora::adv::ui::ItemBox {
public:
    int アイテムpos = 0;           // the page shown: 0, 1 or 2
    int アイテム6個幅 = 527;       // one page of six cells, in canvas units
    int アイテム初期位置 = -263;   // the box's anchored x on page 0

    void setitem(const std::string& itemname, const std::string& imgpath) override;
    void deleteitem(const std::string& itemname) override;

    void ボタン再描画();
    void アイテム右スライド();
    void アイテム左スライド();
    // Slides the box to the page in アイテムpos, read once at the start.
    platform::Sequence アイテム移動(float time);

    void start() override;
};
