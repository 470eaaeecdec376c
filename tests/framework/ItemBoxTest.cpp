/*
 * Drives an item box through adds, deletes, clicks and taps, and compares its cells, name table,
 * pictures, logged errors and callbacks with what is expected. The fixture writes a small picture
 * list to a temporary folder, points the asset paths at it and builds a panel with cells whose
 * frame and item pictures the tests read back. A new item enters at cell 0 and pushes the others
 * along, a delete closes the gap, and the selection follows its item, not its cell. The log and
 * the scene object cache are shared state, so they are reset before a test starts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/SceneTypes.h"
#include "framework/items/ItemBox.h"
#include "framework/items/ItemBoxCell.h"
#include "framework/items/ItemTypes.h"
#include "framework/scene/SceneObject.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "tests/support/UiBuilder.h"

using namespace platform;
using namespace testsupport;
using com::zelkora::adv::SceneObject;
using com::zelkora::adv::ui::ItemBox;
using com::zelkora::adv::ui::ItemBoxCell;

namespace {

std::string pathOf(const std::string& item) { return "Images/items/" + item; }

// Pictures of the items A to E, 64 x 48 each.
class ItemPictures {
public:
    // The process id in the folder name keeps test processes that run side by side out of each
    // other's files. Tests within one process reuse the same path one after another.
    ItemPictures() : dir_(std::filesystem::temp_directory_path() / ("itembox-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
        std::ofstream out(dir_ / "pictures.xml");
        out << "<pictures><dir path=\"Images/items/\">";
        for (const char* n : {"A", "B", "C", "D", "E"}) out << "<p name=\"" << n << "\" w=\"64\" h=\"48\"/>";
        out << "</dir></pictures>";
        // Closing writes out the buffered text. Without it the stream would stay open until the
        // constructor ends, and the reload could read an incomplete list.
        out.close();
        Paths::setAssetsFolder(dir_);
        Resources::reload();
    }
    // Undoes the constructor in order: the asset path is reset and the resources reloaded before
    // the folder they came from is deleted.
    ~ItemPictures() {
        Paths::setAssetsFolder({});
        Resources::reload();
        // With an error code remove_all reports a failure instead of throwing. An exception
        // leaving a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::filesystem::path dir_;
};

class ItemBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        // The cache switch and the cached objects are static, so a value left by an earlier test
        // would otherwise be seen here.
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
    }
    // Runs before the fixture's members are destroyed, so the cache is emptied while the engine
    // still exists.
    void TearDown() override { SceneObject::キャッシュリセット(); }

    // A box of n cells in a row, built the way a scene would: every part exists before any wakes.
    template <class Box = ItemBox>
    Box& build(int n) {
        // Lasts until build returns, so the box, the cells and their pictures are complete before
        // the components wake.
        AwakeBatch batch;
        auto& panel = box(root, "アイテムボックス", 0, -400, 120.0f * n, 120);
        auto& b = panel.addComponent<Box>();
        for (int i = 0; i < n; ++i) {
            // Centres the row on the panel: for n = 3 the cells sit at x = -120, 0 and 120, for n
            // = 2 at -60 and 60. They are 110 wide at a spacing of 120, which leaves gaps of 10.
            auto& cell = box(panel, "cell" + std::to_string(i), 120.0f * i - 60.0f * (n - 1), 0, 110, 110);
            picture(cell);
            cell.addComponent<Button>();
            cell.addComponent<SceneObject>();
            for (const char* part : {"枠選択状態", "枠通常", "アイテム画像"}) picture(testsupport::panel(cell, part));
            // The scene ships an empty cell's picture switched off; creation leaves it as it is.
            cell.child("アイテム画像")->getComponent<Image>()->setDrawn(false);
            cell.addComponent<ItemBoxCell>();
        }
        return b;
    }
    // Looks the cell up by name among the active elements and dereferences the results unchecked,
    // so the cell must be active and have a child of that name with an Image.
    Image& part(int cell, const char* name) {
        return *engine.findActive("cell" + std::to_string(cell))->child(name)->getComponent<Image>();
    }

    // Members are built in this order and destroyed in reverse: the pictures exist before the
    // engine and outlast it, the scene needs the engine, and the root needs the scene.
    ItemPictures pictures;
    Engine engine;
    Scene& scene = engine.createScene("room");
    Element& root = canvas(scene, "Canvas");
};

TEST_F(ItemBoxTest, CellsStartEmptyAndUnselected) {
    auto& b = build(3);
    // The box component is added before its cells exist, so three entries show that it collects
    // them later than its own creation.
    ASSERT_EQ(b.boxCells.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ItemBoxCell* c = b.boxCells[i].get();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->objectName(), "cell" + std::to_string(i));
        EXPECT_EQ(c->アイテムボックス全体.get(), &b);
        EXPECT_TRUE(c->アイテム名.empty());
        EXPECT_FALSE(c->選択状態());
        EXPECT_FALSE(part(i, "枠選択状態").drawn());
        EXPECT_TRUE(part(i, "枠通常").drawn());
    }
    EXPECT_TRUE(b.割当表.empty());
    EXPECT_EQ(b.get選択中(), "");
    EXPECT_TRUE(Log::records().empty());
}

// One run through adding, removing, selecting, a full box and duplicates. Taps go through the
// engine's hit test, the way a player's press reaches a cell.
TEST_F(ItemBoxTest, SequenceOfAddsDeletesAndTaps) {
    enum Op { Add, Delete, Tap };
    // One operation and the full state expected after it. The rows run on one box, so each starts
    // from the state the row before it left.
    struct Step {
        Op op;
        std::string arg;  // the item, or the tapped cell's number
        std::vector<std::string> cells;
        std::string selected;  // 選択中アイテム名
        int selectedCell;      // -1: none
        std::string error;     // the one error logged, if any
        std::string kicked;    // "select:X" or "show:X"
    };
    const std::string full = "アイテムがいっぱいです";
    const std::string unassigned = "エラー：割り当てられてないアイテムを削除しようとしました";
    auto dup = [](const std::string& n) { return "エラー：同一アイテムがsetitemされました。name=" + n; };
    // Follow A through the first rows: it enters cell 0, B pushes it to cell 1, a tap there
    // selects it, and C pushes it to cell 2 with the selection. Deleting B brings it back to cell
    // 1. Deleting the selected C later clears the selection instead of passing it to a neighbour.
    const std::vector<Step> steps = {
        {Add, "A", {"A", "", ""}, "", -1, "", ""},
        {Add, "B", {"B", "A", ""}, "", -1, "", ""},
        {Tap, "1", {"B", "A", ""}, "A", 1, "", "select:A"},
        {Add, "C", {"C", "B", "A"}, "A", 2, "", ""},  // the selection moves with its item
        {Add, "D", {"C", "B", "A"}, "A", 2, full, ""},
        {Add, "A", {"C", "B", "A"}, "A", 2, full, ""},  // full comes before duplicate
        {Tap, "2", {"C", "B", "A"}, "A", 2, "", "show:A"},
        {Delete, "B", {"C", "A", ""}, "A", 1, "", ""},
        {Add, "C", {"C", "A", ""}, "A", 1, dup("C"), ""},
        {Delete, "Z", {"C", "A", ""}, "A", 1, unassigned, ""},
        {Tap, "0", {"C", "A", ""}, "C", 0, "", "select:C"},
        {Tap, "2", {"C", "A", ""}, "C", 0, "", ""},  // an empty cell keeps the selection
        {Delete, "C", {"A", "", ""}, "", -1, "", ""},
        {Delete, "C", {"A", "", ""}, "", -1, unassigned, ""},
        {Delete, "A", {"", "", ""}, "", -1, "", ""},
        {Add, "B", {"B", "", ""}, "", -1, "", ""},
        {Add, "A", {"A", "B", ""}, "", -1, "", ""},
        {Add, "C", {"C", "A", "B"}, "", -1, "", ""},
        {Delete, "A", {"C", "B", ""}, "", -1, "", ""},
        {Add, "A", {"A", "C", "B"}, "", -1, "", ""},
        {Delete, "A", {"C", "B", ""}, "", -1, "", ""},
    };

    auto& b = build(3);
    // Both callbacks write to one list, so a tap that fired the wrong one, or both, shows up in
    // the comparison.
    std::vector<std::string> kicked;
    b.onSelect([&](const std::string& n) { kicked.push_back("select:" + n); });
    b.onShowCall([&](const std::string& n) { kicked.push_back("show:" + n); });
    for (size_t s = 0; s < steps.size(); ++s) {
        const Step& st = steps[s];
        SCOPED_TRACE("step " + std::to_string(s + 1) + ": " + (st.op == Add ? "add " : st.op == Delete ? "delete " : "tap cell") + st.arg);
        // The log and the list are emptied per step, so the checks below see the effects of this
        // step alone.
        Log::clear();
        kicked.clear();
        if (st.op == Add) b.setitem(st.arg, pathOf(st.arg));
        else if (st.op == Delete) b.deleteitem(st.arg);
        else ASSERT_TRUE(engine.tap("cell" + st.arg));

        // Handles are turned into plain pointers so that the two maps compare by cell identity,
        // not just by item name.
        std::map<std::string, ItemBoxCell*> table;
        for (auto& [name, h] : b.割当表) table[name] = h.get();
        std::map<std::string, ItemBoxCell*> expectedTable;
        for (int i = 0; i < 3; ++i) {
            ItemBoxCell& c = *b.boxCells[i].get();
            const std::string& want = st.cells[i];
            EXPECT_EQ(c.アイテム名, want) << "cell " << i;
            EXPECT_EQ(c.アイテム画像パス, want.empty() ? "" : pathOf(want)) << "cell " << i;
            Image& pic = part(i, "アイテム画像");
            EXPECT_EQ(pic.drawn(), !want.empty()) << "cell " << i;
            EXPECT_EQ(pic.picture(), want.empty() ? "" : pathOf(want)) << "cell " << i;
            // A selectedCell of -1 matches no index, so the three cells must then show the normal
            // frame and not the selected one.
            const bool sel = i == st.selectedCell;
            EXPECT_EQ(c.選択状態(), sel) << "cell " << i;
            EXPECT_EQ(part(i, "枠選択状態").drawn(), sel) << "cell " << i;
            EXPECT_EQ(part(i, "枠通常").drawn(), !sel) << "cell " << i;
            // An empty cell has no entry in the table. For the row C, A, empty the expected table
            // holds two names.
            if (!want.empty()) {
                expectedTable[want] = &c;
                EXPECT_EQ(b.is選択中(want), sel) << want;
            }
        }
        // Comparing whole maps also catches an entry left behind for a deleted item, or one still
        // pointing at the cell an item has moved from.
        EXPECT_EQ(table, expectedTable);
        EXPECT_EQ(b.選択中アイテム名, st.selected);
        EXPECT_EQ(b.get選択中(), st.selected);
        if (st.error.empty()) {
            // The message after << is evaluated only when the check fails, so front() is not
            // called on an empty log.
            EXPECT_TRUE(Log::records().empty()) << Log::records().front().text;
        } else {
            ASSERT_EQ(Log::records().size(), 1u);
            EXPECT_EQ(Log::records()[0].level, LogLevel::Error);
            EXPECT_EQ(Log::records()[0].text, st.error);
        }
        EXPECT_EQ(kicked, st.kicked.empty() ? std::vector<std::string>{} : std::vector<std::string>{st.kicked});
    }
    // Z was never stored; asking about an unknown name answers false.
    EXPECT_FALSE(b.is選択中("Z"));
}

TEST_F(ItemBoxTest, PictureIsTheWholePictureFromItsLowerLeftCorner) {
    auto& b = build(2);
    b.setitem("A", pathOf("A"));
    // The Image belongs to the cell, not to the item, so the same reference can be read again
    // after the delete, when its sprite must be gone.
    Image& pic = part(0, "アイテム画像");
    ASSERT_TRUE(pic.sprite.has_value());
    EXPECT_EQ(pic.sprite->rect.x0, 0);
    EXPECT_EQ(pic.sprite->rect.y0, 0);
    EXPECT_EQ(pic.sprite->rect.width(), 64);
    EXPECT_EQ(pic.sprite->rect.height(), 48);
    EXPECT_EQ(pic.sprite->pivot, (Vec2{0, 0}));
    b.deleteitem("A");
    EXPECT_FALSE(pic.sprite.has_value());
}

TEST_F(ItemBoxTest, BadInputChangesNothing) {
    auto& b = build(3);
    b.setitem("A", pathOf("A"));
    b.setitem("B", pathOf("B"));
    // The two adds leave B in cell 0 and A in cell 1, so this selects A. The selection has to
    // survive the bad calls below.
    b.onClick(*b.boxCells[1].get());
    // A picture that does not ship: an error to the caller before anything moves.
    EXPECT_THROW(b.setitem("X", "Images/items/none"), ResourceError);
    // No name or no picture: the error log, nothing moves.
    Log::clear();
    b.setitem("", pathOf("C"));
    b.setitem("C", "");
    EXPECT_EQ(Log::records().size(), 2u);
    for (auto& r : Log::records()) EXPECT_EQ(r.level, LogLevel::Error);
    EXPECT_EQ(b.boxCells[0]->アイテム名, "B");
    EXPECT_EQ(b.boxCells[1]->アイテム名, "A");
    EXPECT_EQ(b.boxCells[2]->アイテム名, "");
    EXPECT_EQ(b.割当表.size(), 2u);
    EXPECT_TRUE(b.is選択中("A"));
    EXPECT_EQ(part(0, "アイテム画像").picture(), pathOf("B"));

    // On a cell: a missing text leaves it as it was; a missing picture stores the texts and throws.
    ItemBoxCell& empty = *b.boxCells[2].get();
    empty.アイテムセット("", pathOf("C"));
    empty.アイテムセット("C", "");
    EXPECT_EQ(empty.アイテム名, "");
    EXPECT_EQ(empty.アイテム画像パス, "");
    // A cell called directly behaves differently from the box: the same missing path given to the
    // box left its cells untouched, while here the name and path stay and the picture stays
    // switched off.
    EXPECT_THROW(empty.アイテムセット("X", "Images/items/none"), ResourceError);
    EXPECT_EQ(empty.アイテム名, "X");
    EXPECT_EQ(empty.アイテム画像パス, "Images/items/none");
    EXPECT_FALSE(part(2, "アイテム画像").drawn());
}

TEST_F(ItemBoxTest, EmptyBoxIsFull) {
    // The panel gets no cells, so there is no room from the start and even the first add is
    // refused as full, without entering the name in the table.
    auto& panel = box(root, "empty", 0, 0, 10, 10);
    auto& b = panel.addComponent<ItemBox>();
    b.setitem("A", pathOf("A"));
    EXPECT_TRUE(Log::has(LogLevel::Error, "アイテムがいっぱいです"));
    EXPECT_TRUE(b.割当表.empty());
}

TEST_F(ItemBoxTest, CellTextNamesItsObjectItemPathAndState) {
    auto& b = build(2);
    b.setitem("A", pathOf("A"));
    EXPECT_EQ(b.boxCells[0]->ToString(), "[ItemBoxCell: go=cell0 アイテム名=A アイテム画像パス=Images/items/A 選択状態=False");
    // Selecting changes just the last word of the text, from False to True. The empty neighbour
    // prints nothing after its name and path labels.
    b.onClick(*b.boxCells[0].get());
    EXPECT_EQ(b.boxCells[0]->ToString(), "[ItemBoxCell: go=cell0 アイテム名=A アイテム画像パス=Images/items/A 選択状態=True");
    EXPECT_EQ(b.boxCells[1]->ToString(), "[ItemBoxCell: go=cell1 アイテム名= アイテム画像パス= 選択状態=False");
}

// A subclass's override is what a cell's tap reaches.
struct CountingBox : ItemBox {
    int clicks = 0;
    void onClick(ItemBoxCell& c) override {
        ++clicks;
        // Without the call to the base class the tap would be counted but nothing would be
        // selected.
        ItemBox::onClick(c);
    }
};

TEST_F(ItemBoxTest, TapReachesTheSubclassAndFindSeesIt) {
    auto& b = build<CountingBox>(2);
    b.setitem("A", pathOf("A"));
    ASSERT_TRUE(engine.tap("cell0"));
    EXPECT_EQ(b.clicks, 1);
    EXPECT_EQ(b.get選択中(), "A");
    // The component was added as a CountingBox, yet the lookup by the base type returns it.
    EXPECT_EQ(ItemBox::Find("アイテムボックス"), &b);
    // cell0 exists but carries no ItemBox, and no element is called nothing. Both cases give null.
    EXPECT_EQ(ItemBox::Find("cell0"), nullptr);
    EXPECT_EQ(ItemBox::Find("nothing"), nullptr);
    b.element().setActive(false);
    EXPECT_EQ(ItemBox::Find("アイテムボックス"), nullptr);
}

TEST_F(ItemBoxTest, CoroutineKickersRunOnTheBoxAndOutliveTheirReplacement) {
    auto& b = build(2);
    b.setitem("A", pathOf("A"));
    std::vector<std::string> seen;
    // A coroutine lambda reaches its captures through the lambda object, not through its own
    // frame. The string tag would dangle after the wait if that object died with the binding. The
    // name is a by-value parameter and so lives in the frame.
    b.onSelectCoroutine([&seen, tag = std::string("first")](std::string name) -> Sequence {
        seen.push_back(tag + ":" + name);
        co_await nextFrame();
        seen.push_back(tag + " again:" + name);  // the capture is still alive
    });
    // The click runs the sequence up to its first wait, so one run is pending here and first:A is
    // already recorded.
    b.onClick(*b.boxCells[0].get());
    EXPECT_EQ(engine.runningSequencesOf(b.element()), 1u);
    b.onSelect({});  // replacing the kicker does not end the run
    engine.step();
    EXPECT_EQ(seen, (std::vector<std::string>{"first:A", "first again:A"}));

    b.onShowCallCoroutine([&seen](std::string name) -> Sequence {
        seen.push_back("show:" + name);
        co_return;
    });
    // A is still selected from the first click, so this one goes to the show callback. That
    // sequence has no wait and finishes inside the click, so no engine step is needed before the
    // check.
    b.onClick(*b.boxCells[0].get());
    EXPECT_EQ(seen.back(), "show:A");
}

TEST_F(ItemBoxTest, BuiltFromASceneFile) {
    // The types are registered before the build because the markup refers to components by name,
    // such as ItemBox and ItemBoxCell.
    com::zelkora::adv::registerSceneTypes();
    com::zelkora::adv::registerItemTypes();
    // The loop includes both ends, so it yields five cells, item0 to item4, with x running from
    // 0*120-240 = -240 to 4*120-240 = 240.
    constexpr const char* kScene = R"(<scene>
  <canvas name="UI">
    <img name="アイテムボックス" c="ItemBox" w="600" h="120" y="-400">
      <for var="i" from="0" to="4">
        <button name="item{i}" c="ItemBoxCell" w="110" h="110" x="{i*120-240}">
          <img name="枠選択状態" fill="1"/>
          <img name="枠通常" fill="1"/>
          <img name="アイテム画像" fill="1" drawn="0"/>
        </button>
      </for>
    </img>
  </canvas>
</scene>)";
    Scene& s = engine.createScene("file");
    {
        // The inner block ends the batch, so the components have woken before the box is looked up
        // and its cells are counted.
        AwakeBatch batch;
        SceneFile::build(s, kScene, "items.xml");
    }
    ItemBox* b = ItemBox::Find("アイテムボックス");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->boxCells.size(), 5u);
    EXPECT_EQ(b->boxCells[4]->objectName(), "item4");
    EXPECT_TRUE(Log::records().empty());
    b->setitem("A", pathOf("A"));
    b->setitem("B", pathOf("B"));
    std::string shown;
    b->onShowCall([&](const std::string& n) { shown = n; });
    // After the two adds item0 holds B and item1 holds A. The first tap selects A, and the second,
    // on the selected cell, makes the show call.
    ASSERT_TRUE(engine.tap("item1"));
    ASSERT_TRUE(engine.tap("item1"));
    EXPECT_EQ(b->get選択中(), "A");
    EXPECT_EQ(shown, "A");
}

}  // namespace
