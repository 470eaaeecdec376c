#pragma once
// A room with no scene and no tables, for the checks of rows that need a room to be built against.
#include "stages/template/StageScript.h"

namespace testsupport {

class EmptyRoom : public stagekit::StageScript {
public:
    EmptyRoom() : StageScript({.stage = "0", .itemFolder = "02_up2/", .firstHint = "1001"}) {}

protected:
    stagekit::Bindings bindings() override { return {}; }
    stagekit::RedrawBlocks redrawBlocks() override { return {}; }
};

}  // namespace testsupport
