#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/Ad.h"
#include "framework/SceneTypes.h"
#include "framework/scene/SceneObject.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "shell/stage/StageTypes.h"
#include "shell/stage/manyItemBox.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::adv::SceneObject;

namespace {

constexpr float kPage0 = -263, kPage1 = -790, kPage2 = -1317;

std::string item(int n) { return "z_itm_" + std::to_string(n); }
std::string picture(int n) { return "Images/Stage/test/itm_" + std::to_string(n); }

// The shipped item box scene, with a picture catalogue of our own for twenty items.
class ManyItemBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        com::zelkora::adv::registerSceneTypes();
        com::zelkora::ad::install();
        registerStageShellTypes();
        Log::clear();
        std::string pattern = (fs::temp_directory_path() / "rumowana-box-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        assets = pattern;
        std::ofstream out(assets / "pictures.xml");
        out << "<pictures><dir path=\"Images/Stage/test/\">";
        for (int n = 1; n <= 20; ++n) out << "<p name=\"itm_" << n << "\" w=\"80\" h=\"80\"/>";
        out << "</dir></pictures>";
        out.close();
        Paths::setAssetsFolder(assets);
        Resources::reload();

        engine.setBuildList({{"commonitems", "MyGameAsset/Scene/commonitems", 0}});
        engine.setSceneBuilder([](Scene& s, const SceneEntry& e) {
            SceneFile::buildFile(s, fs::path(RUMOWANA_ASSETS_DIR) / "scenes" / (e.path + ".xml"));
            return true;
        });
        engine.loadScene("commonitems");
        engine.stepFrames(2);  // loaded, then the box's first frame
        box = dynamic_cast<manyItemBox*>(com::zelkora::adv::ui::ItemBox::Find("アイテムボックス"));
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override {
        SceneObject::キャッシュリセット();
        Paths::setAssetsFolder({});
        Resources::reload();
        std::error_code ec;
        fs::remove_all(assets, ec);
    }

    void fill(int n) {
        for (int i = 1; i <= n; ++i) box->setitem(item(i), picture(i));
    }
    float x() const { return box->element().getComponent<RectLayout>()->anchoredPosition->x; }
    bool active(const std::string& name) const {
        auto* so = SceneObject::Find(name);
        return so && so->getアクティブ();
    }
    // Steps until every slide has ended; the box rests then.
    void settle() {
        for (int i = 0; i < 100 && engine.runningSequencesOf(box->element()) > 0; ++i) engine.step();
        ASSERT_EQ(engine.runningSequencesOf(box->element()), 0u);
    }
    // "ok", "covered" (by the frame or an arrow over it) or why else a press cannot reach the cell.
    std::string pressed(int cell) {
        TapResult r = engine.check(*engine.findActive("アイテムセル" + std::to_string(cell)));
        if (r.ok) return "ok";
        return r.reason.starts_with("covered by ") ? "covered" : r.reason;
    }

    fs::path assets;
    Engine engine;
    manyItemBox* box = nullptr;
};

TEST_F(ManyItemBoxTest, TheSceneHoldsThreePagesOfSixCells527Apart) {
    ASSERT_EQ(box->boxCells.size(), 18u);
    EXPECT_EQ(x(), kPage0);
    auto cellX = [&](size_t i) { return box->boxCells[i]->element().getComponent<RectLayout>()->anchoredPosition->x; };
    for (size_t i = 0; i + 6 < 18; ++i) EXPECT_EQ(cellX(i + 6) - cellX(i), 527.0f) << "cell " << i;
    for (size_t i = 0; i + 1 < 6; ++i) EXPECT_GT(cellX(i + 1), cellX(i));
    // Nothing held: no arrow after the box's first frame.
    EXPECT_FALSE(active("アイテム右ボタン"));
    EXPECT_FALSE(active("アイテム左ボタン"));
}

// The arrows follow the page and the number of items held.
TEST_F(ManyItemBoxTest, ArrowsShowOnlyWhereThereIsAPageToGoTo) {
    struct Case {
        int items, page;
        bool right, left;
    };
    const Case cases[] = {{6, 0, false, false}, {7, 0, true, false},  {12, 1, false, true},
                          {13, 1, true, true},  {18, 2, false, true}, {18, 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items on page " + std::to_string(c.page));
        while (!box->割当表.empty()) {
            const std::string first = box->割当表.begin()->first;
            box->deleteitem(first);
        }
        while (box->アイテムpos > 0) box->アイテム左スライド();
        settle();
        fill(c.items);
        for (int p = 0; p < c.page; ++p) box->アイテム右スライド();
        settle();
        EXPECT_EQ(box->アイテムpos, c.page);
        EXPECT_EQ(x(), kPage0 - 527.0f * static_cast<float>(c.page));
        EXPECT_EQ(active("アイテム右ボタン"), c.right);
        EXPECT_EQ(active("アイテム左ボタン"), c.left);
    }
}

// One page in 0.5 s at a fixed 24 steps a second: thirteen moves, the last on the end, then once more.
TEST_F(ManyItemBoxTest, ASlideMovesOnThirteenFramesAndRestsExactlyOnThePage) {
    fill(7);
    std::vector<float> xs;
    box->アイテム右スライド();
    xs.push_back(x());  // the first move happens inside the tap
    while (engine.runningSequencesOf(box->element()) > 0 && xs.size() < 40) {
        engine.step();
        xs.push_back(x());
    }
    // 13 moves, the rest on the end, and the run ending one frame after it was set there once more.
    ASSERT_EQ(xs.size(), 15u);
    EXPECT_NEAR(xs[0], kPage0 - 527.0f / 12, 0.01);
    for (size_t i = 1; i < 13; ++i) EXPECT_LT(xs[i], xs[i - 1]) << "move " << i;
    EXPECT_NE(xs[11], kPage1);  // twelve additions of 1/12 stay just below 1
    EXPECT_NEAR(xs[11], kPage1, 0.001);
    EXPECT_EQ(xs[12], kPage1);
    EXPECT_EQ(xs[13], kPage1);
    EXPECT_EQ(xs[14], kPage1);
    EXPECT_EQ(box->element().getComponent<RectLayout>()->anchoredPosition->y, 110.0f);
}

TEST_F(ManyItemBoxTest, TwoQuickRightSlidesEndOnTheLastPage) {
    fill(13);
    box->アイテム右スライド();
    engine.stepFrames(3);
    box->アイテム右スライド();
    settle();
    EXPECT_EQ(box->アイテムpos, 2);
    EXPECT_EQ(x(), kPage2);
}

TEST_F(ManyItemBoxTest, NoSlidePastEitherEnd) {
    fill(18);
    box->アイテム左スライド();
    EXPECT_EQ(box->アイテムpos, 0);
    EXPECT_EQ(engine.runningSequencesOf(box->element()), 0u);
    box->アイテム右スライド();
    box->アイテム右スライド();
    settle();
    box->アイテム右スライド();
    EXPECT_EQ(box->アイテムpos, 2);
    EXPECT_EQ(engine.runningSequencesOf(box->element()), 0u);
    EXPECT_EQ(x(), kPage2);
}

TEST_F(ManyItemBoxTest, AddingAndRemovingRedrawsTheArrowsButNeverMovesTheBox) {
    fill(13);
    box->アイテム右スライド();
    settle();
    ASSERT_TRUE(active("アイテム右ボタン"));
    for (int i = 1; i <= 7; ++i) box->deleteitem(item(i));
    EXPECT_EQ(box->割当表.size(), 6u);
    EXPECT_FALSE(active("アイテム右ボタン"));
    EXPECT_TRUE(active("アイテム左ボタン"));
    EXPECT_EQ(box->アイテムpos, 1);
    EXPECT_EQ(x(), kPage1);

    box->setitem(item(20), picture(20));  // the newest goes into the first cell, on page 0
    EXPECT_EQ(box->boxCells[0]->アイテム名, item(20));
    EXPECT_EQ(engine.runningSequencesOf(box->element()), 0u);
    EXPECT_EQ(x(), kPage1);
    EXPECT_EQ(box->アイテムpos, 1);
}

// The frame at both ends of the window keeps cells slid out of it from taking presses.
TEST_F(ManyItemBoxTest, OnlyTheCellsOfThePageShownTakePresses) {
    fill(6);  // no arrows: the frame alone covers the next page's first cell
    EXPECT_EQ(engine.check(*engine.findActive("アイテムセル7")).reason, "covered by アイテム枠右");
    for (int i = 7; i <= 8; ++i) box->setitem(item(i), picture(i));
    for (int cell : {1, 6}) EXPECT_EQ(pressed(cell), "ok") << cell;
    EXPECT_EQ(pressed(7), "covered");
    EXPECT_EQ(pressed(13), "off the canvas");
    box->アイテム右スライド();
    settle();
    EXPECT_EQ(pressed(6), "covered");
    for (int cell : {7, 12}) EXPECT_EQ(pressed(cell), "ok") << cell;
    EXPECT_EQ(pressed(13), "covered");

    // A tap on a cell of the page shown reaches the box: the first selects, the second asks for the close-up.
    std::vector<std::string> asked;
    box->onShowCallKicker = [&](const std::string& name) { asked.push_back(name); };
    ASSERT_TRUE(engine.tap("アイテムセル7"));
    EXPECT_EQ(box->選択中アイテム名, item(2));  // eight items, newest first: cell 7 holds the second
    ASSERT_TRUE(engine.tap("アイテムセル7"));
    EXPECT_EQ(asked, (std::vector<std::string>{item(2)}));
}

}  // namespace
