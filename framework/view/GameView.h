#pragma once
#include <string>

#include "platform/Element.h"
#include "platform/Handle.h"
#include "platform/Ui.h"

namespace com::zelkora::adv {

// Screen orientation of a view panel or a canvas: 縦 is 640 x 1136, 横 is 1136 x 640.
enum class 画面向き : int { 縦 = 0, 横 = 1 };

// One view panel (a wall, a close-up, a menu page). Views are never deactivated: showing moves
// the panel to the canvas origin, hiding moves it back, so its elements stay findable by name.
class GameView : public platform::Component {
public:
    using 画面向き = adv::画面向き;

    platform::Vec3 firstpos{};
    platform::Handle<platform::RectLayout> rectTransform;
    bool 動的な画面サイズ = false;
    std::string 管理Views名;  // empty: the manager on the parent
    画面向き 縦横 = 画面向き::縦;

    void awake() override;
    void show();
    void hide();

private:
    void applyLayout(platform::RectLayout& r) const;
    void registerWithManager();
};

}  // namespace com::zelkora::adv
