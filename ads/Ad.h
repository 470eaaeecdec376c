#pragma once
#include <optional>
#include <string>

#include "ads/AdWakuVars.h"
#include "ads/Attach.h"
#include "platform/Element.h"

namespace com::zelkora::ad {

class ZOQIncentiveAttach;

// The ad manager: turns the frame table into attachments, one per frame, each on its own child
// element. Its element survives scene moves, so the stored pointers live as long as the app.
class Ad : public platform::Component {
public:
    bool dumpbutton_placeholder = false;
    std::optional<AdWakuVars> 広告設定の塊;  // none until the first set-up
    // A stored null means the factory refused the frame.
    OrderedMap<IBannerAttach*> 作成バナー一覧;
    OrderedMap<IInterstitialAttach*> 作成インターステシャル一覧;
    OrderedMap<IMovieAttach*> 作成動画広告一覧;
    ZOQIncentiveAttach* インセンティブ広告 = nullptr;

    static Ad* instance;

    void setup(AdWakuVars x);

    // Each draws a network for the frame once; a frame name is created once (a second time is a
    // DuplicateKeyError after the new attachment was built). Failures of build reach the caller.
    void バナー作成(const std::string& name);
    IInterstitialAttach* インターステシャル作成(const std::string& name);
    IMovieAttach* 動画広告作成(const std::string& name);
    void インセンティブ広告作成();

    // Null without a manager, for a name never stored, or for a refused frame.
    static IBannerAttach* getバナー(const std::string& name);
    static IInterstitialAttach* getインターステシャル(const std::string& name);
    static IMovieAttach* get動画広告(const std::string& name);
    static ZOQIncentiveAttach* getインセンティブ広告();

    std::string ToString() const;  // "null" before the first set-up; keys masked
    void dump() const;

    void awake() override;
    void onDestroy() override;

private:
    const 枠情報* frame(const std::string& name) const;
};

// Connects the ad manager to the environment set-up and teaches the scene reader "Ad".
// Without a manager in the scenes, handing over the frames fails and the set-up reports it.
void install();

}  // namespace com::zelkora::ad
