#pragma once
#include <optional>

#include "ads/AdWakuVars.h"
#include "platform/Element.h"

namespace com::zelkora::ad {

// The ad manager: holds the frame table the environment set-up hands over.
class Ad : public platform::Component {
public:
    bool dumpbutton_placeholder = false;
    std::optional<AdWakuVars> 広告設定の塊;  // none until the first set-up

    static Ad* instance;

    void setup(AdWakuVars x);

    void awake() override;
    void onDestroy() override;
};

// Connects the ad manager to the environment set-up and teaches the scene reader "Ad".
// Without a manager in the scenes, handing over the frames fails and the set-up reports it.
void install();

}  // namespace com::zelkora::ad
