#pragma once
#include <iterator>
#include <string>

#include "framework/scene/SceneObject.h"
#include "platform/Element.h"
#include "platform/Handle.h"

class gamebase;

// Take handlers for twelve items that belong to no one room: a tap puts the item into the box,
// records it and opens its close-up. Nothing in this build calls アイテム初期設定.
class commonItems : public platform::Component {
public:
    using SceneObject = com::zelkora::adv::SceneObject;

    static commonItems* instance;
    static constexpr const char* 画像パス = "Images/Stage/01_diner/itm_sponge";
    // The objects in binding order; the item and its close-up are "アップ" + name, the flag name + "_取得".
    static constexpr const char* 対象[] = {"コイン",         "見取り図",         "トランプの模様", "文字の書かれた紙",
                                          "ドライバー",     "数字の書かれたメモ", "缶切り",         "電球",
                                          "ロッカールームの鍵", "カラーシート",     "割引チケット",   "DINERの鍵"};

    void アイテム初期設定(gamebase& g);

    void onTapコイン(SceneObject& me);
    void onTap見取り図(SceneObject& me);
    void onTapトランプの模様(SceneObject& me);
    void onTap文字の書かれた紙(SceneObject& me);
    void onTapドライバー(SceneObject& me);
    void onTap数字の書かれたメモ(SceneObject& me);
    void onTap缶切り(SceneObject& me);
    void onTap電球(SceneObject& me);
    void onTapロッカールームの鍵(SceneObject& me);
    void onTapカラーシート(SceneObject& me);
    void onTap割引チケット(SceneObject& me);
    void onTapDINERの鍵(SceneObject& me);

    void awake() override;
    void onDestroy() override;

private:
    platform::Handle<gamebase> 基礎;
    void 取得(const std::string& name);
};
