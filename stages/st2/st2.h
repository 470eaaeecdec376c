#pragma once
#include <memory>
#include <string>
#include <vector>

#include "stages/template/RoomParts.h"
#include "stages/template/StageScript.h"

// The building of five zombies: seven views in a row with four side views, each zombie killed only
// by its own weapon, six locks, three guarded places and the fire bomb put together at the end.
// Everything it does is in its tables; the kit binds them and replays them in story order.
class st2 : public stagekit::StageScript {
public:
    // One-name order lists of the views, the same list at every move.
    std::shared_ptr<std::vector<std::string>> gameview順序501 = orderList("ex_01");
    std::shared_ptr<std::vector<std::string>> gameview順序502 = orderList("ex_02");
    std::shared_ptr<std::vector<std::string>> gameview順序503 = orderList("ex_03");
    std::shared_ptr<std::vector<std::string>> gameview順序503a = orderList("ex_03a");
    std::shared_ptr<std::vector<std::string>> gameview順序504 = orderList("ex_04");
    std::shared_ptr<std::vector<std::string>> gameview順序505 = orderList("ex_05");
    std::shared_ptr<std::vector<std::string>> gameview順序505a = orderList("ex_05a");
    std::shared_ptr<std::vector<std::string>> gameview順序506 = orderList("ex_06");
    std::shared_ptr<std::vector<std::string>> gameview順序506a = orderList("ex_06a");
    std::shared_ptr<std::vector<std::string>> gameview順序507 = orderList("ex_07");
    std::shared_ptr<std::vector<std::string>> gameview順序507a = orderList("ex_07a");
    std::shared_ptr<std::vector<std::string>> gameview順序ed = orderList("bg_ed");

    st2();
    ~st2() override;

    // --- the room's tables, for its set-up and for tests that hold them against the scene
    static const std::vector<stagekit::Move>& moves();
    static const std::vector<stagekit::LookCloser>& looks();  // two arrows among them; the dial locks' zones
    static const std::vector<stagekit::Take>& takes();
    static const std::vector<stagekit::Combine>& combines();
    static const std::vector<stagekit::Trap>& traps();
    static const std::vector<stagekit::Scripted>& scriptedZones();  // the free boxes and the exit
    static const std::vector<std::string>& gameOverZones();
    // The saved flag of every step, in story order: the one place the story's order is stated.
    static const std::vector<std::string>& story();
    std::vector<std::string> storyOrder() const override { return story(); }

    const stagekit::RoomParts& parts() const { return parts_; }

protected:
    stagekit::Bindings bindings() override;
    stagekit::RedrawBlocks redrawBlocks() override;
    void beforeSetup() override;
    void beforeHint() override;

private:
    stagekit::RoomParts parts_;
};
