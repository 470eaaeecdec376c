#pragma once
#include <string>

#include "platform/Element.h"

class gamebase;

namespace rumowana {

// A test aid, registered only when the player is given --scenes: the smallest room stage that
// reaches the shell's hint screen, until the game's own rooms exist. It carries the stage base,
// shows its first wall once the base is set up, makes the hint screen's three buttons active and
// binds "HELPTESTボタン" to open the hint screen on `help_str`, as a room stage does.
class テストステージ : public platform::Component {
public:
    gamebase* 基礎 = nullptr;
    std::string help_str;
    std::string 最初の壁;

    void awake() override;
    void setup();
    void onTapHELPTESTボタン();
};

// Registers "テストステージ" with the scene reader (attributes help_str and 最初の壁); once.
void registerTestStage();

}  // namespace rumowana
