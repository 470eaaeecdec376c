#pragma once
#include "framework/view/GameView.h"
#include "platform/Element.h"
#include "platform/Sequence.h"

namespace com::zelkora::adv {

// Set-up of one canvas of the game: sorting order, design orientation (which the canvas scales
// with the screen by) and the environment's camera.
class GameCanvas : public platform::Component {
public:
    using 画面向き = adv::画面向き;

    bool dumpbutton_placeholder = false;
    int 表示レイヤー順 = 0;
    画面向き 縦横 = 画面向き::縦;

    void awake() override;

private:
    platform::Canvas& applyLayout();
    platform::Sequence cameraSetup();
};

}  // namespace com::zelkora::adv
