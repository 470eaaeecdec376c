/*
 * A small room stage whose work is split in two by the base's set-up. awake adds the base and
 * leaves a callback with it; setup, run from that callback, uses the views and binds the button. A
 * tap then opens the hint screen through the base's front.
 */
#include "app/TestStage.h"

#include "framework/scene/SceneObject.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "shell/front/gamefront.h"
#include "shell/hint/gamefront_hint.h"
#include "shell/stage/gamebase.h"

namespace rumowana {

using com::zelkora::adv::SceneObject;

void テストステージ::awake() {
    基礎 = &element().addComponent<gamebase>();
    // The callback holds a handle instead of a bare pointer, so it does nothing if the stage is
    // gone by then.
    基礎->set設定終了([self = platform::handleOf(this)] {
        if (テストステージ* me = self.get()) me->setup();
    });
}

void テストステージ::setup() {
    if (基礎->Views && !最初の壁.empty()) 基礎->Views->show(最初の壁);
    for (const char* name : {"ヒントボタン", "ヒントボタン2", "ヒントボタン3"})
        if (auto* b = SceneObject::Find(name)) b->setアクティブ(true);
    if (auto* button = SceneObject::Find("HELPTESTボタン"))
        button->onClick([self = platform::handleOf(this)](SceneObject&) {
            if (テストステージ* me = self.get()) me->onTapHELPTESTボタン();
        });
}

void テストステージ::onTapHELPTESTボタン() {
    gamefront* front = 基礎->front.get();
    if (!front || !front->ヒント画面) {
        platform::Log::error("テストステージ: ヒント画面がありません");
        return;
    }
    front->ヒント画面->ヒント画面表示(help_str);
}

void registerTestStage() {
    if (platform::SceneFile::hasComponent("テストステージ")) return;
    platform::SceneFile::registerComponent("テストステージ", [](platform::Element& e, platform::Attrs& a) {
        // The fields are filled only after the component exists, so awake must not rely on them.
        auto& stage = e.getOrAddComponent<テストステージ>();
        stage.help_str = a.str("help_str", stage.help_str);
        stage.最初の壁 = a.str("最初の壁", stage.最初の壁);
    });
}

}  // namespace rumowana
