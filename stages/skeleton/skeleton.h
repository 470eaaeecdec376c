#pragma once
#include <string>
#include <vector>

#include "stages/template/StageScript.h"

// The smallest room on the kit, from which a new room starts by copying this folder and its scene
// file (assets/scenes/skeleton.xml): three walls in a ring, an opening and an ending, a desk with a
// coin, a shelf whose lock (solved only through its saved key here) holds a lens, a box whose picture
// a tap uncovers and behind it a frame; lens and frame make a loupe; a window holds the final zone.
// It is in the build list, so the room check covers it, but no stage select leads to it.
class skeleton : public stagekit::StageScript {
public:
    // Page counters of the opening and the ending; never saved.
    int 選択中のop入力 = 1;
    int 選択中のed入力 = 1;

    skeleton();

    // The wall with its music once the opening is over, else the opening.
    static stagekit::Steps openingOrWall();
    // Lens and frame may be taken in either order.
    static stagekit::HintId lensOrFrame();
    static std::vector<stagekit::Take> takes();
    static stagekit::Combine loupe();
    // The saved flag of every step, in story order.
    static const std::vector<std::string>& story();
    std::vector<std::string> storyOrder() const override { return story(); }

protected:
    stagekit::Bindings bindings() override;
    stagekit::RedrawBlocks redrawBlocks() override;
};
