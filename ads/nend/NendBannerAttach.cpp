/*
 * Puts a Nend banner on this component's element and passes show and hide on to it. setparam,
 * settype and setposition only store values, which buildWithMargin reads once, so they have to
 * come before build; a later call does not touch a banner already made. The handle nend links the
 * steps: build fills it, and show and hide log a warning and do nothing while it yields no banner.
 * The SDK's events end in the log and change no state here.
 */
#include "ads/nend/NendBannerAttach.h"

#include "framework/env/GameEnv.h"
#include "platform/Log.h"

namespace com::zelkora::ad {

using platform::Log;

// Only keys already in plist can be set; an unknown key is dropped without a word.
void NendBannerAttach::setparam(const std::string& k, const std::string& v) {
    if (auto it = plist.find(k); it != plist.end()) it->second = v;
}

void NendBannerAttach::settype(const std::string& s) {
    if (s == "banner320x50" || s == "banner300x250") 広告タイプ = s;
    else Log::info("NEND 不正なサイズ指定");
}

void NendBannerAttach::setposition(const std::string& a) { アンカー = a; }

void NendBannerAttach::build() { buildWithMargin(0, 0); }

void NendBannerAttach::buildWithMargin(float top, float bottom) {
    auto& banner = element().addComponent<ZelkoraNendAdBanner>();
    nend = platform::handleOf(&banner);
    banner.setAccountAndroid(plist["apikey"], plist["spotid"]);
    banner.automaticDisplay = false;
    banner.adjustSize = true;
    banner.outputLog = true;
    banner.setSize(広告タイプ);
    banner.setMargin(0, top, 0, bottom);
    banner.setGravity(アンカー);
    banner.AdLoaded.subscribe([this] { OnFinishLoadBannerAd(); });
    banner.AdReceived.subscribe([this] { OnReceiveBannerAd(); });
    banner.AdFailedToReceive.subscribe([this](const std::string& m) { OnFailToReceiveBannerAd(m); });
    banner.AdClicked.subscribe([this] { OnClickBannerAd(); });
    banner.AdBacked.subscribe([this] { OnDismissScreen(); });
    // Comes last: the setters above only fill fields for the creation, and the subscriptions are
    // in place before any event can follow from it.
    banner.makebanner();
    if (広告タイプ == "banner320x50") 広告高さ = 50;
    else if (広告タイプ == "banner300x250") 広告高さ = 250;
}

void NendBannerAttach::show() {
    auto* banner = nend.get();
    if (!banner) {
        Log::warning("NendBannerAttach: show before build on " + objectName());
        return;
    }
    banner->show();
    表示中 = true;
}

void NendBannerAttach::hide() {
    auto* banner = nend.get();
    if (!banner) {
        Log::warning("NendBannerAttach: hide before build on " + objectName());
        return;
    }
    banner->hide();
    表示中 = false;
}

void NendBannerAttach::build_広告位置を指定できる様に頑張ったが諦めた関数() {
    // The screen width in density-independent units over the 640-wide design. A width of 1080 at
    // density 3 gives 360 / 640 = 0.5625, so a margin of 100 becomes 56.25.
    const float f = static_cast<float>(GameEnv::実際の画面width) / GameEnv::get画面密度() / 640.0f;
    buildWithMargin(f * マージンtop, f * マージンbottom);
}

void NendBannerAttach::OnFinishLoadBannerAd() { Log::info("NEND バナー広告のロードが完了しました。"); }
void NendBannerAttach::OnClickBannerAd() { Log::info("NEND バナー広告がクリックされました。"); }
void NendBannerAttach::OnReceiveBannerAd() { Log::info("NEND バナー広告の受信に成功しました。"); }
void NendBannerAttach::OnFailToReceiveBannerAd(const std::string& message) {
    Log::info("NEND バナー広告の受信に失敗しました。エラーメッセージ: " + message);
}
void NendBannerAttach::OnDismissScreen() { Log::info("NEND バナー広告が画面上に復帰しました。"); }

}  // namespace com::zelkora::ad
