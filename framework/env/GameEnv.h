#pragma once
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "platform/Element.h"
#include "platform/Ui.h"

namespace com::zelkora {

// The app-wide environment, carried by the environment scene and kept across scene moves.
// Nearly everything is class-level so any code can call it without holding the instance.
class GameEnv : public platform::Component {
public:
    using Action = std::function<void()>;

    static GameEnv* instance;
    static bool 設定完了しているか;
    static Action onアプリ一時停止;
    static Action onアプリ再開;
    static Action onシーン移動;
    static int 実際の画面width;
    static int 実際の画面height;

    platform::Handle<platform::Camera> Canvas表示用カメラ;

    // Request parameters of the configuration download, fixed for this build.
    static constexpr const char* OS = "android";
    static constexpr const char* バージョン = "100";
    static constexpr const char* aid = "10046";
    static constexpr const char* URLテンプレート = "tollen/c.php?os=#OS#&version=#バージョン#&aid=#aid#";

    // The ad manager lives above the framework, so it installs how it takes the document's ad
    // frames. It throws when they cannot be applied; empty means there is no ad manager.
    static std::function<void(const pugi::xml_document&)> 広告設定の受け渡し;

    static void setup(Action onComplete初期設定 = {}, Action onError初期設定 = {});
    virtual void 初期設定(Action onComplete初期設定, Action onError初期設定);
    static bool is設定完了();

    static void se再生(const std::string& name);
    // One music at a time: any other music that still loops is stopped first.
    static void bgm再生(const std::string& name);
    static void bgm停止(const std::string& name);

    // Kept in memory for the run when the store cannot be written.
    static std::string get固有ID();
    static void setフレームレート(int f);

    static void シーン移動(const std::string& name);
    static void シーン移動(int num);
    static void シーン追加(const std::string& name);
    static void シーン削除(const std::string& name);
    static int get現在のシーン番号();

    static float get画面密度();

    void awake() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;
};

// Teaches the scene reader the environment scene's other parts ("GameSound", "AudioPlayer").
void registerEnvSceneTypes();

}  // namespace com::zelkora
