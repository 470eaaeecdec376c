#include "framework/view/GameCanvas.h"

#include "framework/env/GameEnv.h"
#include "platform/Log.h"
#include "platform/Ui.h"

namespace com::zelkora::adv {

void GameCanvas::awake() {
    // Applied at once: hit tests need the order and design size before the camera is known.
    applyLayout();
    startSequence(cameraSetup());
}

platform::Canvas& GameCanvas::applyLayout() {
    auto& c = element().getOrAddComponent<platform::Canvas>();
    c.sortingOrder = 表示レイヤー順;
    c.orientation = 縦横 == 画面向き::縦 ? platform::Orientation::Portrait : platform::Orientation::Landscape;
    c.planeDistance = 1;
    return c;
}

// The environment scene may load after this canvas; keep looking until it is there.
platform::Sequence GameCanvas::cameraSetup() {
    for (;;) {
        if (GameEnv* env = GameEnv::instance) {
            applyLayout().camera = env->Canvas表示用カメラ;
            co_return;
        }
        platform::Log::info("GameEnvが見つかりませんでした。5fps後に取得再試行します");
        for (int i = 0; i < 5; ++i) co_await platform::nextFrame();
    }
}

}  // namespace com::zelkora::adv
