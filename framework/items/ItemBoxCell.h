#pragma once
#include <string>

#include "platform/Element.h"
#include "platform/Handle.h"
#include "platform/Ui.h"

namespace com::zelkora::adv::ui {

class ItemBox;

// One cell of the item box: a button with a frame for each selection state and the item's picture.
class ItemBoxCell : public platform::Component {
public:
    platform::Handle<ItemBox> アイテムボックス全体;
    platform::Handle<platform::Button> アイテムボタン;
    platform::Handle<platform::Image> 枠選択状態;
    platform::Handle<platform::Image> 枠通常;
    std::string アイテム画像パス;
    platform::Handle<platform::Image> アイテム画像;
    std::string アイテム名;
    bool _選択状態 = false;

    // Takes the box from the parent, the button and the three child images, and binds the tap.
    void awake() override;

    // Shows an item when both texts are given; otherwise nothing changes. Throws
    // platform::ResourceError, after storing the name and path, when the path names no picture.
    void アイテムセット(const std::string& name, const std::string& imgpath);
    void アイテム削除();
    bool 空() const { return アイテム名.empty(); }

    bool 選択状態() const { return _選択状態; }
    void 選択状態(bool b);

    virtual std::string ToString() const;
};

}  // namespace com::zelkora::adv::ui
