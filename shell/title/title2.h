#pragma once
#include <string>

#include "shell/title/title.h"

// The title variant with a stage-select button: new game starts at once, without a confirmation
// and without emptying the saved game. Its continue, YES and NO handlers are bound to no object.
class title2 : public title {
public:
    static bool 自社広告自動表示済み;

    void onTapselect(SceneObject& me);
    void onTapnewgame(SceneObject& me);
    void onTapcontinue(SceneObject& me);
    void onTapYes(SceneObject& me);
    void onTapNo(SceneObject& me);

    // The stage scene of a place saved under "場所"; an unknown place is "PC室"'s, with a warning.
    static std::string 場所のシーン(const std::string& place);

protected:
    void ボタン割り当て() override;
    bool& 自動表示済み() override { return 自社広告自動表示済み; }
};
