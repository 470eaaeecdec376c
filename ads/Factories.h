#pragma once
#include "ads/AdWakuVars.h"
#include "ads/Attach.h"
#include "platform/Element.h"

namespace com::zelkora::ad {

class NendMovieAttach;

// The factories put the drawn network's attachment on 割当GO and configure it in one fixed order:
// type and position (banners), the parameters in document order, the second instance (videos),
// then build. They give null for a frame they refuse; a wrong type is logged.

class BannerAttach : public platform::Component {
public:
    static constexpr const char* ADTYPE_320x50 = "banner320x50";
    static constexpr const char* ADTYPE_300x250 = "banner300x250";
    static constexpr const char* TOP = "top";
    static constexpr const char* CENTER = "center";
    static constexpr const char* BOTTOM = "bottom";

    static IBannerAttach* バナー生成(platform::Element& 割当GO, const 枠情報& w, const 広告ASP& a);
};

class InterstitialAttach : public platform::Component {
public:
    static constexpr const char* ADTYPE_INTERSTITIAL = "interstitial";

    static IInterstitialAttach* インターステシャル生成(platform::Element& 割当GO, const 枠情報& w, const 広告ASP& a);
};

class MovieAttach : public platform::Component {
public:
    static constexpr const char* ADTYPE_MOVIE = "movie";

    // sec_a is the frame's first entry: a Nend video built from it always comes along as the
    // second instance, whichever network the first attachment is.
    static IMovieAttach* 動画広告生成(platform::Element& 割当GO, const 枠情報& w, const 広告ASP& a, const 広告ASP& sec_a);
    static NendMovieAttach* nend動画広告生成(platform::Element& 割当GO, const 広告ASP& a);
};

}  // namespace com::zelkora::ad
