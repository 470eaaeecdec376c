#pragma once
#include <functional>
#include <string>

#include "platform/Element.h"
#include "platform/Sequence.h"

// The start scene's behaviour: brings the app environment up, has it fetch the configuration,
// reports the installation, creates the ads, installs the interstitial shown on return to the
// foreground, and then moves on to the scene the start scene names.
class boot : public platform::Component {
public:
    static bool confloaded;  // the configuration was applied in this process
    bool アニメ再生完了 = false;
    std::string 次のシーン名;

    platform::Sequence インストール通知();
    static void エラー表示();
    static void バナー広告作成();
    static void インターステシャル広告作成();
    static void 動画広告作成();

    // The handler run each time the app returns from the background; one for the whole process.
    static const std::function<void()>& 再開ハンドラ();

    void awake() override;
    void start() override;
    void update() override;

private:
    platform::Sequence 最初のフレーム();
    static void 設定完了();
};
