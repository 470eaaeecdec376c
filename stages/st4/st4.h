#pragma once
#include <memory>
#include <string>
#include <vector>

#include "stages/template/RoomParts.h"
#include "stages/template/StageScript.h"

// Six rooms in a line ("bg13" .. "bg18", with "bg16" behind "bg15"), four dial locks, a lever safe,
// a car that the player breaks into, starts and drives through the gate, and ending pages that
// record the clear and move on to stage 5 by themselves. No traps, no game over.
class st4 : public stagekit::StageScript {
public:
    int 選択中のST00入力1 = 1;  // the ending pages' counter

    // One-name order lists of the views, the same list at every move.
    std::shared_ptr<std::vector<std::string>> gameview順序13 = orderList("bg13");
    std::shared_ptr<std::vector<std::string>> gameview順序14 = orderList("bg14");
    std::shared_ptr<std::vector<std::string>> gameview順序15 = orderList("bg15");
    std::shared_ptr<std::vector<std::string>> gameview順序16 = orderList("bg16");
    std::shared_ptr<std::vector<std::string>> gameview順序17 = orderList("bg17");
    std::shared_ptr<std::vector<std::string>> gameview順序18 = orderList("bg18");
    std::shared_ptr<std::vector<std::string>> gameview順序ed = orderList("bg_ed");

    st4();
    ~st4() override;

    // --- the room's tables, for its set-up and for tests that hold them against the scene
    static const std::vector<stagekit::Move>& moves();
    static const std::vector<stagekit::LookCloser>& looks();  // the dial locks' zones among them
    static const std::vector<stagekit::Take>& takes();
    static const std::vector<stagekit::Scripted>& scriptedZones();  // the car prompt, boxes, cord, spark
    // The saved flag of every step, in story order: the one place the story's order is stated.
    static const std::vector<std::string>& story();
    std::vector<std::string> storyOrder() const override { return story(); }

    const stagekit::RoomParts& parts() const { return parts_; }

protected:
    stagekit::Bindings bindings() override;
    stagekit::RedrawBlocks redrawBlocks() override;
    void beforeSetup() override;

private:
    stagekit::RoomParts parts_;
};
