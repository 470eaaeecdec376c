/*
 * Picks the attachment class for a frame from its ad type and drawn network, puts it on the given
 * element and configures it. The type is checked first and the network second, and a refusal at
 * either point returns null before any component is added. Parameters go in before build because
 * build uses them: the Iron attachments, for instance, hand their appKey to the SDK there. A video
 * also gets a second, Nend attachment on the same element.
 */
#include "ads/Factories.h"

#include "ads/Secret.h"
#include "ads/iron/IronInterstatialAttach.h"
#include "ads/iron/IronMovieAttach.h"
#include "ads/nend/NendBannerAttach.h"
#include "ads/nend/NendInterstatialAttach.h"
#include "ads/nend/NendMovieAttach.h"
#include "ads/web/WebBannerAttach.h"
#include "platform/Log.h"

namespace com::zelkora::ad {

using platform::Log;

namespace {

void logBadType(const 枠情報& w) { Log::info("バナーの広告タイプが不正です name=[" + w.広告タイプ + "]"); }

// nend[banner320x50](フッター)
void nameFor(platform::Element& e, const 枠情報& w, const 広告ASP& a) {
    e.setName(a.ASP名 + "[" + w.広告タイプ + "](" + w.枠名 + ")");
}

// A template because the three attachment interfaces share setparam by name but have no common
// base. Pairs go over unfiltered; the attachment decides which to keep, as the Iron ones do with
// appKey.
template <class T>
void passParams(T& attach, const 広告ASP& a) {
    for (const auto& p : a.パラメータリスト) attach.setparam(p.パラメーター名, p.値);
}

}  // namespace

IBannerAttach* BannerAttach::バナー生成(platform::Element& 割当GO, const 枠情報& w, const 広告ASP& a) {
    if (w.広告タイプ != ADTYPE_320x50 && w.広告タイプ != ADTYPE_300x250) {
        logBadType(w);
        return nullptr;
    }
    if (a.ASP名 == "imobile") return nullptr;  // no attachment of ours serves it
    IBannerAttach* banner = nullptr;
    // Any other network name falls through to the web banner, unlike interstitials and videos,
    // where a name other than nend or iron is refused.
    if (a.ASP名 == "nend")
        banner = &割当GO.addComponent<NendBannerAttach>();
    else
        banner = &割当GO.addComponent<WebBannerAttach>();
    nameFor(割当GO, w, a);
    banner->settype(w.広告タイプ);
    banner->setposition(w.アンカー);  // the frame's margin is not passed on
    passParams(*banner, a);
    banner->build();
    return banner;
}

IInterstitialAttach* InterstitialAttach::インターステシャル生成(platform::Element& 割当GO, const 枠情報& w,
                                                               const 広告ASP& a) {
    if (w.広告タイプ != ADTYPE_INTERSTITIAL) {
        logBadType(w);
        return nullptr;
    }
    IInterstitialAttach* ad = nullptr;
    if (a.ASP名 == "nend")
        ad = &割当GO.addComponent<NendInterstatialAttach>();
    else if (a.ASP名 == "iron")
        ad = &割当GO.addComponent<IronInterstatialAttach>();
    else
        return nullptr;
    nameFor(割当GO, w, a);
    passParams(*ad, a);
    ad->build();
    return ad;
}

IMovieAttach* MovieAttach::動画広告生成(platform::Element& 割当GO, const 枠情報& w, const 広告ASP& a,
                                       const 広告ASP& sec_a) {
    if (w.広告タイプ != ADTYPE_MOVIE) {
        logBadType(w);
        return nullptr;
    }
    IMovieAttach* movie = nullptr;
    if (a.ASP名 == "nend")
        movie = &割当GO.addComponent<NendMovieAttach>();
    else if (a.ASP名 == "iron")
        movie = &割当GO.addComponent<IronMovieAttach>();
    else
        return nullptr;
    passParams(*movie, a);
    nameFor(割当GO, w, a);
    // The second instance is fully built and handed over before the first one's build runs, so
    // that build can already rely on it. When nend is the drawn network, the element carries two
    // Nend videos.
    NendMovieAttach* second = nend動画広告生成(割当GO, sec_a);
    movie->setSecondInstance(second);
    movie->build();
    return movie;
}

NendMovieAttach* MovieAttach::nend動画広告生成(platform::Element& 割当GO, const 広告ASP& a) {
    auto& second = 割当GO.addComponent<NendMovieAttach>();
    for (const auto& p : a.パラメータリスト) {
        // The value goes through loggableParam for the log alone; setparam below gets it unmasked.
        Log::info("nend param=" + p.パラメーター名 + "/" + loggableParam(p.パラメーター名, p.値));
        second.setparam(p.パラメーター名, p.値);
    }
    second.build();
    return &second;
}

}  // namespace com::zelkora::ad
