#pragma once
#include <string>

#include "platform/sdk/NendSdk.h"

namespace com::zelkora::ad {

// The SDK's banner that creates nothing by itself: the attachment fills it through the setters
// and then calls makebanner.
class ZelkoraNendAdBanner : public platform::nend::NendAdBanner {
public:
    // The Android part of a new account; the spot id must read as a decimal integer (throws).
    void setAccountAndroid(const std::string& apikey, const std::string& spotid);
    void setAccountIOS(const std::string& apikey, const std::string& spotid);
    void setAutomaticDisplay(bool on) { automaticDisplay = on; }
    void setAdjustSize(bool on) { adjustSize = on; }
    void setOutputLog(bool on) { outputLog = on; }
    void setSize(const std::string& s);
    void setGravity(const std::string& positionY);
    void setMargin(float l, float t, float r, float b);
    void makebanner() { create(); }

    void start() override;
};

}  // namespace com::zelkora::ad
