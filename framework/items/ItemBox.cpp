/*
 * Keeps the picked-up items packed at the front of a row of cells. setitem moves the held items
 * one cell back and writes the new one into the first cell, and deleteitem pulls later items
 * forward over the gap. Both update 割当表, which maps an item name to its cell, in step with the
 * cells. Taps come in from ItemBoxCell through onClick, which changes the selection or calls a
 * kicker.
 */
#include "framework/items/ItemBox.h"

#include "framework/scene/FindActive.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace com::zelkora::adv::ui {

using platform::Log;

void ItemBox::awake() {
    if (!boxCells.empty()) return;
    for (auto& child : element().children())
        if (auto* cell = child->getComponent<ItemBoxCell>()) boxCells.push_back(platform::handleOf(cell));
}

void ItemBox::setitem(const std::string& itemname, const std::string& imgpath) {
    // Because the items are packed, an occupied last cell means the box is full. A box without
    // cells is treated as full too.
    ItemBoxCell* last = boxCells.empty() ? nullptr : cellAt(boxCells.size() - 1);
    if (!last || !last->空()) {
        Log::error("アイテムがいっぱいです");
        return;
    }
    for (size_t i = 0; i < boxCells.size(); ++i) {
        ItemBoxCell* c = cellAt(i);
        if (c && !c->空() && c->アイテム名 == itemname) {
            Log::error("エラー：同一アイテムがsetitemされました。name=" + itemname);
            return;
        }
    }
    // An item without a name or picture would leave a gap at the front of the box.
    if (itemname.empty() || imgpath.empty()) {
        Log::error("エラー：名前か画像パスが空のアイテムがsetitemされました。name=" + itemname + " imgpath=" + imgpath);
        return;
    }
    // A picture that does not exist fails here, before any item has moved.
    platform::Resources::picture(imgpath);

    // Going from back to front copies each item before its cell is overwritten. With B, A in four
    // cells, A moves to cell 2, then B to cell 1, and cell 0 is free for the new item. With a
    // single cell the loop does not run.
    for (size_t k = boxCells.size() - 1; k-- > 0;) {
        ItemBoxCell* c = cellAt(k);
        ItemBoxCell* next = cellAt(k + 1);
        if (!c || c->空() || !next) continue;
        next->アイテム削除();
        next->アイテムセット(c->アイテム名, c->アイテム画像パス);
        next->選択状態(c->選択状態());
        割当表[next->アイテム名] = boxCells[k + 1];
    }
    ItemBoxCell* first = cellAt(0);
    if (!first) return;
    first->アイテム削除();
    first->アイテムセット(itemname, imgpath);
    first->選択状態(false);
    割当表[itemname] = boxCells[0];
}

void ItemBox::deleteitem(const std::string& itemname) {
    auto it = 割当表.find(itemname);
    if (it == 割当表.end()) {
        Log::error("エラー：割り当てられてないアイテムを削除しようとしました");
        return;
    }
    ItemBoxCell* cell = it->second.get();
    if (itemname == 選択中アイテム名) {
        if (cell) cell->選択状態(false);
        選択中アイテム名.clear();
    }
    if (cell) cell->アイテム削除();
    割当表.erase(it);

    // With C, B, A in four cells, deleting B empties cell 1, which then takes A. Cell 2 is now
    // empty with an empty neighbour, so the items have ended and the loop stops.
    for (size_t i = 0; i + 1 < boxCells.size(); ++i) {
        ItemBoxCell* c = cellAt(i);
        ItemBoxCell* next = cellAt(i + 1);
        if (!c || !next) break;
        if (!c->空()) continue;
        if (next->空()) break;
        c->アイテムセット(next->アイテム名, next->アイテム画像パス);
        c->選択状態(next->選択状態());
        割当表[c->アイテム名] = boxCells[i];
        next->アイテム削除();
    }
}

void ItemBox::onClick(ItemBoxCell& c) {
    if (c.空()) return;
    const std::string name = c.アイテム名;  // a kicker may change the box
    if (c.選択状態()) {
        // The kicker is copied before the call, so it may install a different one while it runs.
        if (auto k = onShowCallKicker) k(name);
        return;
    }
    全選択解除();
    選択中アイテム名 = name;
    c.選択状態(true);
    if (auto k = onSelectKicker) k(name);
}

bool ItemBox::is選択中(const std::string& itemname) const {
    auto it = 割当表.find(itemname);
    if (it == 割当表.end()) return false;
    ItemBoxCell* cell = it->second.get();
    return cell && cell->選択状態();
}

void ItemBox::全選択解除() {
    選択中アイテム名.clear();
    for (auto& h : boxCells)
        if (auto* c = h.get()) c->選択状態(false);
}

ItemBox::Kicker ItemBox::startsOnSelf(CoroutineKicker f) {
    // A lambda's captures live in the function object, not in the coroutine it starts, so the
    // object must outlast each suspended run even if the kicker is replaced meanwhile.
    auto fn = std::make_shared<CoroutineKicker>(std::move(f));
    return [this, fn](const std::string& name) {
        if (*fn) startSequence(platform::keepingAlive(fn, (*fn)(name)));
    };
}

ItemBox* ItemBox::Find(const std::string& objname) {
    return findActiveComponent<ItemBox>(objname);
}

}  // namespace com::zelkora::adv::ui
