#pragma once
#include <array>
#include <functional>
#include <string>

#include "framework/scene/SceneObject.h"
#include "platform/Element.h"

class gamefront;

// The hint kind; the names of its values are part of the unlock preference keys.
enum class ヒント種類 { ヒント1 = 0, ヒント2 = 1, ヒント3 = 2 };
const char* 種類名(ヒント種類 種類);

// The hint screen of the front layer: three hint buttons and a text area. A locked hint is
// unlocked by a rewarded video or the web incentive ad; the ads' callbacks are handed to the
// next frame through `proc`.
class gamefront_hint : public platform::Component {
public:
    using SceneObject = com::zelkora::adv::SceneObject;

    gamefront* 親 = nullptr;
    std::string 表示中のヒント名;
    std::function<void()> proc;
    bool 広告報酬実行中 = false;

    static constexpr const char* 未ヒント1テキスト = "ヒント1を開放してください";
    static constexpr const char* 未ヒント12テキスト = "ヒント1及び、ヒント2を開放してください";
    static constexpr const char* 動画キャンセルテキスト = "再生がキャンセルされました";
    static constexpr const char* 動画エラーテキスト =
        "キャンセルされたか、動画再生でエラーが発生しました。\nネット環境が良いところで再起動後お試しください";
    static constexpr const char* ZOQエラーテキスト =
        "ZOQ広告でエラーが発生しました。\nネット環境が良いところで再起動後お試しください";

    void setup(gamefront& front);
    void ヒント画面表示(const std::string& ヒント名);
    void ヒント画面描画(const std::string& ヒント名, ヒント種類 種類);
    void onTapヒントボタン(SceneObject& self, ヒント種類 種類);

    // The stored unlock integers (0 when absent): 1 means unlocked.
    static int ヒント状況取得(const std::string& ヒント名, ヒント種類 種類);
    static std::array<int, 3> ヒント状況取得(const std::string& ヒント名);
    static std::array<std::string, 3> ヒント内容取得(const std::string& ヒント名);
    // The preference key of one unlock: the id followed by the kind's name ("3001ヒント2").
    static std::string 開放キー(const std::string& ヒント名, ヒント種類 種類);

    void ヒント開放(const std::string& ヒント名, ヒント種類 種類);
    void 動画広告報酬(const std::string& 解放ヒント名, ヒント種類 種類);
    void ZOQ広告報酬(const std::string& 解放ヒント名, ヒント種類 種類);
    void onFinishインセンティブ(const std::string& 解放ヒント名, ヒント種類 種類);

    void update() override;

    // "広告報酬ZOQ比率": below it a random 0..99 picks the web incentive ad.
    static int ZOQ比率();

private:
    void テキスト表示(const std::string& text);
};
