#pragma once
#include "shell/title/select.h"

// The select variant over "クリアステージ" and stages 1 to 10. Nothing in the game writes that value.
class select2 : public select {
public:
    select2() : select("クリアステージ", 10) {}
};
