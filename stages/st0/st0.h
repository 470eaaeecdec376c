#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stages/template/DialLock.h"
#include "stages/template/ItemUse.h"
#include "stages/template/RoomParts.h"
#include "stages/template/SequenceLock.h"
#include "stages/template/StageScript.h"

// The first room: four walls in a ring, an opening before them and an ending after the windmill.
// Everything it does is in its tables; the kit binds them and replays them in story order.
class st0 : public stagekit::StageScript {
public:
    // Page counters of the opening and the ending; never saved.
    int 選択中のST0入力1 = 1;
    int 選択中のST00入力1 = 1;

    // One-name order lists of the views, the same list at every show.
    std::shared_ptr<std::vector<std::string>> gameview順序01 = orderList("bg_01");
    std::shared_ptr<std::vector<std::string>> gameview順序02 = orderList("bg_02");
    std::shared_ptr<std::vector<std::string>> gameview順序03 = orderList("bg_03");
    std::shared_ptr<std::vector<std::string>> gameview順序04 = orderList("bg_04");
    std::shared_ptr<std::vector<std::string>> gameview順序op = orderList("bg_op");
    std::shared_ptr<std::vector<std::string>> gameview順序ed = orderList("bg_ed");

    st0();
    ~st0() override;

    // --- the room's tables, for its set-up and for tests that check them against the scene
    static const std::vector<stagekit::Move>& moves();
    static const std::vector<stagekit::LookCloser>& looks();  // walls, places, the dial locks' zones
    static const std::vector<stagekit::Reveal>& reveals();
    static const std::vector<stagekit::Take>& takes();
    static const std::vector<stagekit::Combine>& combines();
    // The saved flag of every step, in story order: the one place the story's order is stated.
    static const std::vector<std::string>& story();
    std::vector<std::string> storyOrder() const override { return story(); }
    std::vector<std::vector<std::string>> storyAlternatives() const override;
    // The hint rules of the first items and of the driver's combine.
    static stagekit::HintId firstFive();
    static stagekit::HintId driverRule();


protected:
    stagekit::Bindings bindings() override;
    stagekit::RedrawBlocks redrawBlocks() override;

private:
    stagekit::RoomParts parts_;

    stagekit::TextPages opening();
    stagekit::TextPages ending();
};
