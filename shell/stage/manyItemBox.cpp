/*
 * Keeps the item box's page number, its two arrows and its sideways position in step. A tap
 * changes アイテムpos within its limits, redraws the arrows at once and starts a slide that moves the
 * box over the following frames. Adding or deleting an item redraws the arrows only, so the page
 * shown stays where it is.
 */
#include "shell/stage/manyItemBox.h"

#include <algorithm>

#include "framework/scene/SceneObject.h"

using com::zelkora::adv::SceneObject;

namespace {
constexpr int kPages = 3;
constexpr int kCellsPerPage = 6;
}  // namespace

void manyItemBox::setitem(const std::string& itemname, const std::string& imgpath) {
    ItemBox::setitem(itemname, imgpath);
    ボタン再描画();
}

void manyItemBox::deleteitem(const std::string& itemname) {
    ItemBox::deleteitem(itemname);
    ボタン再描画();
}

void manyItemBox::start() { ボタン再描画(); }

void manyItemBox::ボタン再描画() {
    // The right arrow needs an item beyond the current page: on page 0, six held items hide it and
    // a seventh shows it.
    const int held = static_cast<int>(割当表.size());
    if (auto* right = SceneObject::Find("アイテム右ボタン")) right->setアクティブ(held > アイテムpos * kCellsPerPage + kCellsPerPage);
    if (auto* left = SceneObject::Find("アイテム左ボタン")) left->setアクティブ(アイテムpos != 0);
}

void manyItemBox::アイテム右スライド() {
    if (アイテムpos >= kPages - 1) return;
    ++アイテムpos;
    ボタン再描画();
    startSequence(アイテム移動(0.5f));
}

void manyItemBox::アイテム左スライド() {
    if (アイテムpos <= 0) return;
    --アイテムpos;
    ボタン再描画();
    startSequence(アイテム移動(0.5f));
}

platform::Sequence manyItemBox::アイテム移動(float time) {
    SceneObject* box = SceneObject::Find("アイテムボックス");
    if (!box) co_return;
    // Held weakly: the object found by name need not be this element, and may go first.
    auto layout = platform::handleOf(&box->rectTransform());
    const platform::Vec2 start = layout->anchoredPosition;
    // Measured from page 0, not from where the box is now, so errors cannot add up: page 2 is -263
    // - 527 * 2 = -1317.
    const platform::Vec2 end{static_cast<float>(アイテム初期位置 - アイテム6個幅 * アイテムpos), start.y};
    // Single precision throughout: the number of frames a slide takes depends on it.
    const float perFrame = 1.0f / (time * 24.0f);
    float rate = 0.0f;
    do {
        rate += perFrame;
        const float t = std::clamp(rate, 0.0f, 1.0f);
        if (auto* r = layout.get())
            r->anchoredPosition = {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t};
        else
            co_return;
        co_await platform::nextFrame();
    } while (rate < 1.0f);
    // Lands on the exact target, whatever rounding the last interpolated step left.
    if (auto* r = layout.get()) r->anchoredPosition = end;
    co_await platform::nextFrame();
}
