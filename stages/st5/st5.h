#pragma once
#include <memory>
#include <string>
#include <vector>

#include "stages/template/ItemUse.h"
#include "stages/template/RoomParts.h"
#include "stages/template/StageScript.h"

// The last escape room: six rooms watched by a guard, a dog and a policeman, seven traps, a switch
// lock, two dial locks and a path under the ground that decides the ending. Its set-up shows no
// view: the redraw ends on the view of the last game over, else "ex01". Everything it does is in
// its tables; the kit binds them and replays them in story order.
class st5 : public stagekit::StageScript {
public:
    // One-name order lists of the views, the same list at every move.
    std::shared_ptr<std::vector<std::string>> gameview順序ex01 = orderList("ex01");
    std::shared_ptr<std::vector<std::string>> gameview順序ex02 = orderList("ex02");
    std::shared_ptr<std::vector<std::string>> gameview順序ex03 = orderList("ex03");
    std::shared_ptr<std::vector<std::string>> gameview順序ex04 = orderList("ex04");
    std::shared_ptr<std::vector<std::string>> gameview順序ex05 = orderList("ex05");
    std::shared_ptr<std::vector<std::string>> gameview順序ex06 = orderList("ex06");
    std::shared_ptr<std::vector<std::string>> gameview順序ex07 = orderList("ex07");
    std::shared_ptr<std::vector<std::string>> gameview順序ex08 = orderList("ex08");
    std::shared_ptr<std::vector<std::string>> gameview順序ex42 = orderList("ex42");

    st5();
    ~st5() override;

    // --- the room's tables, for its set-up and for tests that hold them against the scene
    static const std::vector<stagekit::Move>& moves();
    static const std::vector<stagekit::LookCloser>& looks();  // the three lock panels' zones among them
    static const std::vector<stagekit::Take>& takes();
    static const std::vector<stagekit::Trap>& traps();
    static const std::vector<stagekit::Scripted>& scriptedZones();  // the bin's lid, the left box, the hole, the goal
    static const std::vector<std::string>& gameOverZones();
    static const stagekit::AllClear& ending();
    // The saved flag of every step, in story order: the one place the story's order is stated.
    static const std::vector<std::string>& story();
    std::vector<std::string> storyOrder() const override { return story(); }

    const stagekit::RoomParts& parts() const { return parts_; }

protected:
    stagekit::Bindings bindings() override;
    stagekit::RedrawBlocks redrawBlocks() override;

private:
    stagekit::RoomParts parts_;
};
