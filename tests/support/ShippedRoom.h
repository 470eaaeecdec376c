#pragma once
// A registered room under test over the shipped scenes, environment and shell, as the player gets it.
#include <gtest/gtest.h>

#include "platform/Http.h"
#include "platform/Log.h"
#include "shell/stage/gamebase.h"
#include "stages/StageTypes.h"
#include "tests/support/StageWorld.h"

namespace testsupport {

class ShippedRoomTest : public StageWorld {
protected:
    void SetUp() override {
        registerStageTypes();
        platform::Log::clear();
        platform::HttpRequest::clearIssued();
        gamebase::現在のフッター = "normal";
        openShippedWorld();
    }
};

}  // namespace testsupport
