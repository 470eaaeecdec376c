#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ads/Ad.h"
#include "framework/env/GameEnv.h"
#include "platform/Engine.h"
#include "platform/SceneFile.h"

using namespace platform;
using com::zelkora::GameEnv;
using com::zelkora::ad::Ad;
using com::zelkora::ad::AdWakuVars;

namespace {

class AdTest : public ::testing::Test {
protected:
    void SetUp() override { com::zelkora::ad::install(); }
    void TearDown() override { GameEnv::広告設定の受け渡し = {}; }
    Engine engine;
    Scene& scene = engine.createScene("start");
    pugi::xml_document doc;
};

TEST_F(AdTest, TheHandOverFailsClearlyWithoutAManager) {
    ASSERT_TRUE(GameEnv::広告設定の受け渡し);
    try {
        GameEnv::広告設定の受け渡し(doc);
        FAIL() << "handed over to nobody";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no ad manager"), std::string::npos) << e.what();
    }
}

TEST_F(AdTest, TheManagerFromTheSceneTakesEachNewTable) {
    {
        AwakeBatch batch;
        SceneFile::build(scene, R"(<scene><e name="Ad" c="Ad"/></scene>)", "start.xml");
    }
    ASSERT_NE(Ad::instance, nullptr);
    EXPECT_FALSE(Ad::instance->広告設定の塊);
    AdWakuVars earlier;
    earlier.枠リスト["古い枠"] = {"古い枠"};
    Ad::instance->setup(earlier);
    GameEnv::広告設定の受け渡し(doc);
    ASSERT_TRUE(Ad::instance->広告設定の塊);
    EXPECT_EQ(Ad::instance->広告設定の塊->枠リスト.count("古い枠"), 0u);  // replaced, not merged

    engine.destroy(Ad::instance->element());
    engine.step();
    EXPECT_EQ(Ad::instance, nullptr);
}

}  // namespace
