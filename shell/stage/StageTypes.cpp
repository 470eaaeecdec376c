#include "shell/stage/StageTypes.h"

#include "framework/scene/SceneObject.h"
#include "framework/env/GameEnv.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "shell/boot/boot.h"
#include "shell/dialogue/kyakuhonManager.h"
#include "shell/stage/SharedItems.h"
#include "shell/stage/gamebase.h"
#include "shell/stage/manyItemBox.h"

namespace {

// A scene object's own flags as the scene starts. Drawn and hit-test switches alone would not do:
// showing an object whose flag is already true changes nothing.
class 初期状態 final : public platform::Component {
public:
    bool 表示可 = true;
    bool タップ可 = true;
    void awake() override {
        auto* so = element().getComponent<com::zelkora::adv::SceneObject>();
        if (!so) {
            platform::Log::error("初期状態: no SceneObject on " + objectName());
            return;
        }
        if (!表示可) so->set表示可(false, true);
        if (!タップ可) so->setタップ可(false, true);
    }
};

// First on the environment scene's root. A second load of that scene leaves the first environment
// in charge, but the saved state and the ad manager under the copy would take over as the single
// instances when they wake and clear them again when the copy goes. Nothing under a copy wakes.
class 環境の重複防止 : public platform::Component {
public:
    void awake() override {
        if (!com::zelkora::GameEnv::instance) return;
        for (auto& child : element().children()) child->setActive(false);
    }
};

}  // namespace

void registerStageShellTypes() {
    using platform::Attrs;
    using platform::Element;
    using platform::SceneFile;
    if (!platform::SceneFile::firstRegistration("shell stage")) return;

    SceneFile::registerComponent("boot", [](Element& e, Attrs& a) {
        auto& b = e.getOrAddComponent<boot>();
        b.次のシーン名 = a.str("次のシーン名", b.次のシーン名);
    });
    SceneFile::registerComponent("gamebase", [](Element& e, Attrs&) { e.getOrAddComponent<gamebase>(); });
    SceneFile::registerComponent("manyItemBox", [](Element& e, Attrs& a) {
        auto& box = e.getOrAddComponent<manyItemBox>();
        box.アイテム6個幅 = a.integer("アイテム6個幅", box.アイテム6個幅);
        box.アイテム初期位置 = a.integer("アイテム初期位置", box.アイテム初期位置);
    });
    SceneFile::registerComponent("commonItems", [](Element& e, Attrs&) { e.getOrAddComponent<commonItems>(); });
    // The dialogue display's scenario document, read where the display lives.
    SceneFile::registerComponent("kyakuhonManager", [](Element& e, Attrs&) { e.getOrAddComponent<kyakuhonManager>(); });
    SceneFile::registerComponent("環境の重複防止", [](Element& e, Attrs&) { e.getOrAddComponent<環境の重複防止>(); });
    SceneFile::registerComponent("初期状態", [](Element& e, Attrs& a) {
        auto& s = e.getOrAddComponent<初期状態>();
        s.表示可 = a.flag("表示可", s.表示可);
        s.タップ可 = a.flag("タップ可", s.タップ可);
    });

    // Start states that a name fixes in every room: animation frames wait hidden for their
    // animation, a lock's highlights and red error picture for a press, and game-over zones stay
    // off until a fatal step switches one on. A file still may say otherwise.
    using platform::ElementDefaults;
    const ElementDefaults hidden{{"初期状態"}, {{"表示可", "0"}}};
    const ElementDefaults hiddenPicture{{"初期状態"}, {{"表示可", "0"}, {"hit", "0"}}};
    SceneFile::registerRole("*_ani#", hidden);
    SceneFile::registerRole("半透明_input_*", hiddenPicture);
    SceneFile::registerRole("透明_err_red_*", hiddenPicture);
    SceneFile::registerRole("透明_ゲームオーバー*", {{"初期状態"}, {{"表示可", "0"}, {"タップ可", "0"}}});
}
