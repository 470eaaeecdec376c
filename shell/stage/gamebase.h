#pragma once
#include <functional>
#include <string>

#include "framework/scene/SceneObject.h"
#include "framework/view/GameViews.h"
#include "framework/view/GameViewsForFront.h"
#include "framework/view/TextArea.h"
#include "platform/Element.h"
#include "platform/Handle.h"
#include "platform/Sequence.h"
#include "shell/dialogue/kyakuhonManager.h"
#include "shell/front/gamefront.h"
#include "shell/stage/manyItemBox.h"

// The shell behaviour every stage carries: loads the shared scenes, finds the views, the item box
// and the front layer, binds the shell's buttons, then runs the stage's own set-up. It closes
// close-ups and dialogue lines, opens item close-ups, switches the footer banner, records clears,
// reports them, and shows the end screens.
class gamebase : public platform::Component {
public:
    using Action = std::function<void()>;
    using SceneObject = com::zelkora::adv::SceneObject;

    platform::Handle<com::zelkora::adv::GameViews> Views;
    platform::Handle<com::zelkora::adv::GameViewsForFront> UpViews;
    platform::Handle<manyItemBox> itembox;
    platform::Handle<gamefront> front;
    bool スクロール表示中 = false;
    bool アイテムアップ中 = false;
    static std::string 現在のフッター;  // "normal" or "up"; kept across stage scenes

    // The dialogue display.
    platform::Handle<TextArea> セリフテキスト;
    bool セリフ表示中 = false;
    decltype(kyakuhonManager::get脚本情報(std::string())) 実行中脚本{};

    void set設定終了(Action a);

    // --- for the stages
    void onTap閉じるボタン(SceneObject* me);  // stages pass none at the end of their sequences
    void セリフ閉じる();
    void クリア記録();
    void ジョイント表示();
    void ジョイント表示_2();
    void オールクリア表示();
    void クリア表示();

    // --- footer banners
    void フッター表示();
    void フッター入換(const std::string& kind);
    void フッターヘッダー非表示();
    void フッターヘッダー表示();
    void ゲーム画面復帰();

    // --- handlers
    void onTapHELPボタン(SceneObject& me);
    void onTapアイテム右ボタン(SceneObject& me);
    void onTapアイテム左ボタン(SceneObject& me);
    void onTapDEBUGボタン(SceneObject& me);
    void onTap左ボタン(SceneObject& me);
    void onTap右ボタン(SceneObject& me);
    void onShowアップ画面(const std::string& upname);
    void onShowCallアイテムボックス(const std::string& itemname);

    // --- house-server reports
    platform::Sequence クリア通知(std::string シーン番号);
    platform::Sequence クリア状態通知(std::string stage);

    // --- dialogue
    void setup_serifu();
    void セリフセット(const std::string& イベント名);
    void セリフ表示();
    void onTapセリフ送りボタン(SceneObject& me);
    void onTapセリフ閉じるボタン(SceneObject& me);

    void setup();

    void awake() override;
    void start() override;

private:
    Action onCompleteSetup;
    bool 単独起動 = false;  // the stage scene was started without the environment set up

    platform::Sequence 作成時();
    platform::Sequence 最初のフレーム();
    platform::Sequence 一フレーム後にsetup();
    platform::Sequence タイプライター();
    void 共有シーン読込();
    void bind(const std::string& name, void (gamebase::*handler)(SceneObject&));
};
