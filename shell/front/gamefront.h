#pragma once
#include <functional>
#include <string>

#include "framework/scene/SceneObject.h"
#include "framework/view/GameViews.h"
#include "platform/Element.h"
#include "platform/Sequence.h"

class gamefront_hint;

// The front layer every stage loads over itself: menu, quiz-clear, game-over and all-clear
// screens in "UIViews", their buttons, the rectangle banner, and the hint screen.
class gamefront : public platform::Component {
public:
    using SceneObject = com::zelkora::adv::SceneObject;

    com::zelkora::adv::GameViews* UIViews = nullptr;
    gamefront_hint* ヒント画面 = nullptr;
    std::function<void()> onゲーム画面復帰;
    bool 押した = false;

    // Used when the server gives no "レビューURL".
    static constexpr const char* デフォルトレビューURL = "https://play.google.com/store/apps/details?id=com.zelkora.rumowana";
    static constexpr const char* バグ報告件名 = "バグ報告[ルモワナ:android:100]";

    void awake() override;

    // --- for the stage base and the hint screen
    void ジョイント待ち画面表示();
    void ジョイント待ち画面表示_2();
    void オールクリア画面表示();
    platform::Sequence playメニュー画面表示();
    void ジョイント画面表示();
    void レクタングル表示();
    void レクタングル非表示();
    void onTap閉じるボタンinメニュー(SceneObject& me);

    // --- tap handlers bound at set-up
    platform::Sequence onTapジョイント表示(SceneObject& me);
    void onTapホームボタン(SceneObject& me);
    void onTapSelectボタン(SceneObject& me);
    void onTapNext(SceneObject& me);
    void onTapリトライ(SceneObject& me);
    void onTapリトライ_2(SceneObject& me);
    void onTapバグ報告(SceneObject& me);
    void onTapレビューボタン(SceneObject& me);

    // --- kept for the scenes, called by nothing in the game
    void メニュー画面表示();
    platform::Sequence playオールクリア画面表示();
    void howto表示();
    platform::Sequence playhowto表示();
    void onTaphowto閉じるボタン(SceneObject& me);

    // The seconds "ジョイント待ち" asks for; anything but a decimal whole number is 1, with a warning.
    static int ジョイント待ち秒数();

private:
    void bind(const std::string& name, void (gamefront::*handler)(SceneObject&));
    void show(const std::string& view);
};
