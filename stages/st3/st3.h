#pragma once
#include <memory>
#include <string>
#include <vector>

#include "stages/template/RoomParts.h"
#include "stages/template/StageScript.h"

// Stage 3: a compound watched by ninjas, seven views, a path-lock view and an ending view. A tap
// on a guarded place while its ninja watches is a game over; items, two dial locks, a button lock
// and the path lock lead to the way out. Everything is in its tables and in st3Locks, st3Watchers
// and st3ItemUses; the kit binds them and replays them in story order.
class st3 : public stagekit::StageScript {
public:
    std::shared_ptr<std::vector<std::string>> gameview順序ex01 = orderList("ex_01");
    std::shared_ptr<std::vector<std::string>> gameview順序ex02 = orderList("ex_02");
    std::shared_ptr<std::vector<std::string>> gameview順序ex03 = orderList("ex_03");
    std::shared_ptr<std::vector<std::string>> gameview順序ex04 = orderList("ex_04");
    std::shared_ptr<std::vector<std::string>> gameview順序ex05 = orderList("ex_05");
    std::shared_ptr<std::vector<std::string>> gameview順序ex06 = orderList("ex_06");
    std::shared_ptr<std::vector<std::string>> gameview順序ex07 = orderList("ex_07");
    std::shared_ptr<std::vector<std::string>> gameview順序ex09 = orderList("ex_09");
    std::shared_ptr<std::vector<std::string>> gameview順序ex42 = orderList("ex42");

    st3();
    ~st3() override;

    static const std::vector<stagekit::Move>& moves();
    static const std::vector<stagekit::LookCloser>& looks();  // the dial locks' zones among them
    static const std::vector<stagekit::Take>& takes();
    static const std::vector<std::string>& gameOverZones();
    // The saved flag of every step, in story order (the bare names; RoomInfo::sharedKeys says
    // which of them the room keeps under "st3.").
    static const std::vector<std::string>& story();
    std::vector<std::string> storyOrder() const override { return story(); }

    const stagekit::RoomParts& parts() const { return parts_; }
    // The button lock of the right chest and the path lock, as the set-up built them.
    const stagekit::SequenceLock& lock_k() const { return parts_.sequenceLocks().at(0); }
    const stagekit::SequenceLock& lock_e() const { return parts_.sequenceLocks().at(1); }

protected:
    stagekit::Bindings bindings() override;
    stagekit::RedrawBlocks redrawBlocks() override;
    void beforeSetup() override;

private:
    stagekit::RoomParts parts_;
};
