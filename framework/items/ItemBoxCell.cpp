/*
 * Displays one item and passes its taps to the box. awake looks up the parent's ItemBox, the
 * button and three child images by name. After that ItemBox drives the cell through アイテムセット,
 * アイテム削除 and 選択状態, which skip image parts that were not found.
 */
#include "framework/items/ItemBoxCell.h"

#include "framework/items/ItemBox.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace com::zelkora::adv::ui {

using platform::Log;

void ItemBoxCell::awake() {
    // A cell that lacks a part still works with the parts it has; the log names what is missing.
    platform::Element* parent = element().parent();
    if (auto* box = parent ? parent->getComponent<ItemBox>() : nullptr) アイテムボックス全体 = platform::handleOf(box);
    else Log::error("ItemBoxCell " + objectName() + ": no ItemBox on its parent");
    if (auto* b = element().getComponent<platform::Button>()) アイテムボタン = platform::handleOf(b);
    else Log::error("ItemBoxCell " + objectName() + ": no button");
    auto image = [this](const char* childName) {
        platform::Element* c = element().child(childName);
        platform::Image* img = c ? c->getComponent<platform::Image>() : nullptr;
        if (!img) Log::error("ItemBoxCell " + objectName() + ": no image " + childName);
        return platform::handleOf(img);
    };
    枠選択状態 = image("枠選択状態");
    枠通常 = image("枠通常");
    アイテム画像 = image("アイテム画像");
    // Has to follow the lookups above, because it draws through the two frame handles.
    選択状態(false);
    if (auto* b = アイテムボタン.get()) {
        // The listener holds a handle instead of this, so a press after the cell is gone does
        // nothing.
        b->addListener([self = platform::handleOf(this)] {
            ItemBoxCell* cell = self.get();
            ItemBox* box = cell ? cell->アイテムボックス全体.get() : nullptr;
            if (box) box->onClick(*cell);
        });
    }
}

void ItemBoxCell::アイテムセット(const std::string& name, const std::string& imgpath) {
    // An incomplete item leaves the current contents as they are; it does not empty the cell.
    if (name.empty() || imgpath.empty()) return;
    アイテム名 = name;
    アイテム画像パス = imgpath;
    const platform::PictureInfo& pic = platform::Resources::picture(imgpath);
    if (auto* img = アイテム画像.get()) {
        img->setDrawn(true);
        // The source rectangle covers the whole picture: a 64 by 48 picture gives {0, 0, 64, 48}.
        img->sprite = platform::Sprite{pic.path, {0, 0, static_cast<float>(pic.width), static_cast<float>(pic.height)}, {0, 0}};
    }
}

void ItemBoxCell::アイテム削除() {
    アイテム名.clear();
    アイテム画像パス.clear();
    if (auto* img = アイテム画像.get()) {
        img->setDrawn(false);
        img->sprite.reset();
    }
    // Clearing also deselects, so a caller moving an item in must set the selection after this
    // call, as ItemBox::setitem does.
    選択状態(false);
}

void ItemBoxCell::選択状態(bool b) {
    // The two frames are drawn in opposition, so one replaces the other.
    if (auto* f = 枠選択状態.get()) f->setDrawn(b);
    if (auto* f = 枠通常.get()) f->setDrawn(!b);
    _選択状態 = b;
}

std::string ItemBoxCell::ToString() const {
    return "[ItemBoxCell: go=" + objectName() + " アイテム名=" + アイテム名 + " アイテム画像パス=" + アイテム画像パス +
           " 選択状態=" + (_選択状態 ? "True" : "False");
}

}  // namespace com::zelkora::adv::ui
