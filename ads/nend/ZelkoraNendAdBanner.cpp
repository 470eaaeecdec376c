/*
 * Translates the attachment's strings into the fields of the SDK's banner. The setters only
 * assign, so they must run before makebanner creates the banner from them.
 */
#include "ads/nend/ZelkoraNendAdBanner.h"

#include "ads/nend/NendSpotId.h"

namespace com::zelkora::ad {

using platform::nend::Account;
using platform::nend::BannerSize;
using platform::nend::Gravity;

void ZelkoraNendAdBanner::setAccountAndroid(const std::string& apikey, const std::string& spotid) {
    Account a;
    a.android = {apikey, readNendSpotId(spotid)};
    // Replaces the whole account, so a part set earlier for the other platform is dropped.
    account = a;
}

void ZelkoraNendAdBanner::setAccountIOS(const std::string& apikey, const std::string& spotid) {
    Account a;
    a.iOS = {apikey, readNendSpotId(spotid)};
    account = a;
}

// An unknown text leaves the earlier size in place.
void ZelkoraNendAdBanner::setSize(const std::string& s) {
    if (s == "banner320x50") size = BannerSize::Size320x50;
    else if (s == "banner300x250") size = BannerSize::Size300x250;
}

void ZelkoraNendAdBanner::setGravity(const std::string& positionY) {
    // Any text but "top" and "bottom", the empty one included, centres the banner vertically.
    Gravity y = Gravity::CENTER_VERTICAL;
    if (positionY == "top") y = Gravity::TOP;
    else if (positionY == "bottom") y = Gravity::BOTTOM;
    gravity = {Gravity::CENTER_HORIZONTAL, y};
}

void ZelkoraNendAdBanner::setMargin(float l, float t, float r, float b) { margin = {l, t, r, b}; }

void ZelkoraNendAdBanner::start() {
    // The attachment switches automatic display off and shows the banner when the shell asks.
    if (automaticDisplay) show();
}

}  // namespace com::zelkora::ad
