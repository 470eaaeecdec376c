#pragma once
#include <memory>
#include <string>
#include <vector>

#include "stages/template/RoomParts.h"
#include "stages/template/StageScript.h"

// Stage 1: nine outdoor views watched by guards. A wrong tap while a guard watches is a game over,
// and the retry reopens the stage at the view of the failure. Everything is in the tables below
// and in st1Locks, st1Guards and st1Machines; the kit binds them and replays them in story order.
class st1 : public stagekit::StageScript {
public:
    // One-name order lists of the nine views.
    std::shared_ptr<std::vector<std::string>> gameview順序ex01 = orderList("ex_01");
    std::shared_ptr<std::vector<std::string>> gameview順序ex02 = orderList("ex_02");
    std::shared_ptr<std::vector<std::string>> gameview順序ex03 = orderList("ex_03");
    std::shared_ptr<std::vector<std::string>> gameview順序ex04 = orderList("ex_04");
    std::shared_ptr<std::vector<std::string>> gameview順序ex05 = orderList("ex_05");
    std::shared_ptr<std::vector<std::string>> gameview順序ex06 = orderList("ex_06");
    std::shared_ptr<std::vector<std::string>> gameview順序ex07 = orderList("ex_07");
    std::shared_ptr<std::vector<std::string>> gameview順序ex08 = orderList("ex_08");
    std::shared_ptr<std::vector<std::string>> gameview順序ex09 = orderList("ex_09");

    static constexpr const char* kMusic = "bgm_grandpa_stage2";

    st1();
    ~st1() override;

    // --- the room's tables
    static const std::vector<stagekit::Move>& moves();  // arrows and gates
    static const std::vector<stagekit::LookCloser>& looks();
    static const std::vector<stagekit::Take>& takes();  // the plain takes
    static const std::vector<std::string>& gameOverZoneNames();
    // The saved flag of every step, in story order.
    static const std::vector<std::string>& story();
    std::vector<std::string> storyOrder() const override { return story(); }

    const std::vector<stagekit::SequenceLock>& keypads() const { return parts_.sequenceLocks(); }

protected:
    stagekit::Bindings bindings() override;
    stagekit::RedrawBlocks redrawBlocks() override;
    void beforeSetup() override;
    void beforeHint() override;

private:
    stagekit::RoomParts parts_;
};
