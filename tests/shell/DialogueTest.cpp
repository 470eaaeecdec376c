/*
 * Checks a scenario document's way from XML to the screen in two fixtures. ScenarioTest puts a
 * kyakuhonManager into a bare scene, steps one frame so that it reads the document, and inspects
 * the entries it built. DialogueTest enters a stage with its shared scenes, asks gamebase to show
 * an entry, and follows the panel frame by frame as each line is typed, advanced and closed. The
 * manager instance, the log, the folders and the scene object cache are static, so the fixtures
 * reset what a later test would otherwise inherit.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/Ad.h"
#include "framework/SceneTypes.h"
#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "framework/view/TextArea.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "shell/dialogue/kyakuhonManager.h"
#include "shell/stage/StageTypes.h"
#include "shell/stage/gamebase.h"
#include "shell/title/TitleTypes.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::SceneObject;
using Entry = kyakuhonManager::脚本内容;

namespace {

using testsupport::TempFolder;

// An assets folder holding only the given scenario document (none when null).
void writeDocument(const fs::path& assets, const char* text) {
    // The old folder goes first, so a null text leaves no document from an earlier case for the
    // next read to find.
    fs::remove_all(assets / "Xml");
    if (!text) return;
    fs::create_directories(assets / "Xml");
    std::ofstream(assets / "Xml" / "advdata.xml") << text;
}

// Keys come out in the container's own iteration order, and the tests compare them position by
// position.
std::vector<std::string> keysOf(const kyakuhonManager& m) {
    std::vector<std::string> out;
    for (auto& [k, v] : m.脚本) out.push_back(k);
    return out;
}

// ---------------------------------------------------------------- the scenario document

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override { Log::clear(); }
    // The folder setting is static; clearing it brings back the shipped assets, which
    // TheShippedScenarioReads depends on.
    void TearDown() override { Paths::setAssetsFolder({}); }

    // Reads the document the way a scene's manager does, on its first frame.
    kyakuhonManager& read(const char* document) {
        // The document and the folder must be in place before the step, because the manager reads
        // during that frame. Each call adds a new manager, so one test can read several documents
        // in turn.
        writeDocument(assets.path(), document);
        Paths::setAssetsFolder(assets.path());
        auto& m = engine.createScene("ui").createRoot("kyakuhonManager").addComponent<kyakuhonManager>();
        engine.step();
        return m;
    }

    // Declared before the engine and so destroyed after it: the folder object outlives the scenes
    // that read from it.
    TempFolder assets;
    Engine engine;
};

TEST_F(ScenarioTest, EntriesGatherTheirLinesInDocumentOrder) {
    // The five lines of the first block are rows 0 to 4. Rows 1 to 4 have no event name, or an
    // empty one, and so continue the entry opened by row 0; rows 2 and 3 carry no text and add no
    // line.
    kyakuhonManager& m = read(R"(<脚本>
  <指示書>
    <セリフ イベント名="a" テキスト="一行目"/>
    <セリフ テキスト="二行目"/>
    <セリフ テキスト=""/>
    <セリフ/>
    <セリフ イベント名="" テキスト="三行目"/>
  </指示書>
  <ほか><セリフ イベント名="x" テキスト="指示書の外"/></ほか>
  <指示書>
    <ト書き イベント名="a" テキスト="別の要素名"/>
  </指示書>
</脚本>)");
    EXPECT_EQ(kyakuhonManager::_instance, &m);
    // A key is the element name followed by the event name, so the same event "a" under two
    // element names makes two entries instead of a repeat.
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"セリフa", "ト書きa"}));

    auto a = kyakuhonManager::get脚本情報("セリフa");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->lines(), (std::vector<std::string>{"一行目", "二行目", "三行目"}));
    EXPECT_EQ(a->セリフ件数, 3);
    // Rows count elements, not stored lines: the entry spans rows 0 to 4 although it holds only
    // three lines.
    EXPECT_EQ(a->脚本開始行, 0);
    EXPECT_EQ(a->脚本終了行, 4);
    EXPECT_EQ(a->ToString(),
              "イベント名=セリフa\n開始番号=0\n終了番号=4\nセリフ場所=-1\nセリフ[0]一行目\nセリフ[1]二行目\nセリフ[2]三行目\n");

    auto other = kyakuhonManager::get脚本情報("ト書きa");
    ASSERT_NE(other, nullptr);
    // Numbering runs on across 指示書 blocks, and the line under ほか takes no number, so this row is 5
    // and not 0 or 6.
    EXPECT_EQ(other->脚本開始行, 5);
    EXPECT_EQ(other->脚本終了行, 5);
    EXPECT_EQ(kyakuhonManager::get脚本情報("セリフx"), nullptr);
    EXPECT_EQ(kyakuhonManager::get脚本情報("a"), nullptr);
}

TEST_F(ScenarioTest, BadDocumentsAreLoggedAndKeepWhatWasRead) {
    struct Case {
        const char* name;
        const char* document;  // null: no resource at all
        LogLevel level;
        const char* logStart;
        std::vector<std::string> keys;
    };
    // A document that is not well formed yields no entries, even when a good line comes before the
    // error. A repeated key stops the reading instead: sa and sb stay, while sc after the repeat
    // is never stored. A nameless line with no entry open is only warned about, and reading goes
    // on to sa.
    const Case cases[] = {
        {"missing", nullptr, LogLevel::Error, "指示書XMLの読み込みに失敗しました。", {}},
        {"not XML", "<脚本><指示書>", LogLevel::Error, "指示書XMLの読み込みに失敗しました。", {}},
        {"two roots", "<脚本><指示書><s イベント名=\"a\" テキスト=\"1\"/></指示書></脚本><脚本/>", LogLevel::Error,
         "指示書XMLの読み込みに失敗しました。not well-formed XML: ", {}},
        {"attribute twice", "<脚本><指示書><s イベント名=\"a\" イベント名=\"b\"/></指示書></脚本>", LogLevel::Error,
         "指示書XMLの読み込みに失敗しました。not well-formed XML: ", {}},
        {"undefined entity", "<脚本><指示書><s イベント名=\"a\" テキスト=\"&x;\"/></指示書></脚本>", LogLevel::Error,
         "指示書XMLの読み込みに失敗しました。not well-formed XML: ", {}},
        {"text after the root", "<脚本><指示書><s イベント名=\"a\" テキスト=\"1\"/></指示書></脚本>?", LogLevel::Error,
         "指示書XMLの読み込みに失敗しました。not well-formed XML: ", {}},
        {"no lines", "<脚本><指示書/></脚本>", LogLevel::Error,
         "脚本データが読み込めていません。データを確認してください。xml=<脚本><指示書/></脚本>", {}},
        {"repeated key",
         R"(<脚本><指示書><s イベント名="a" テキスト="1"/><s イベント名="b" テキスト="2"/><s イベント名="a" テキスト="3"/><s イベント名="c" テキスト="4"/></指示書></脚本>)",
         LogLevel::Error, "同一のイベント名が存在しています イベント名=sa", {"sa", "sb"}},
        {"unnamed first line",
         R"(<脚本><指示書><s テキスト="迷子"/><s イベント名="a" テキスト="1"/></指示書></脚本>)", LogLevel::Warning,
         "イベント名のない行", {"sa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message left by an earlier case could satisfy the search below.
        Log::clear();
        kyakuhonManager& m = read(c.document);
        EXPECT_EQ(keysOf(m), c.keys);
        bool found = false;
        // Only the start of the text is compared, since some messages go on with details after it.
        for (auto& r : Log::records()) found = found || (r.level == c.level && r.text.starts_with(c.logStart));
        EXPECT_TRUE(found) << c.logStart;
    }
    // The entry before the repeat keeps the row it had when reading stopped.
    read(R"(<脚本><指示書><s イベント名="a" テキスト="1"/><s イベント名="b" テキスト="2"/><s イベント名="a" テキスト="3"/></指示書></脚本>)");
    // Here sa is row 0, sb is row 1 and the repeat is row 2, so sb must end at 1.
    EXPECT_EQ(kyakuhonManager::get脚本情報("sb")->脚本終了行, 1);
}

TEST_F(ScenarioTest, LinesComeInTurnAndTheEntryStartsOver) {
    Entry e("セリフa", 0);
    for (const char* s : {"一", "", "二", "三"}) e.setセリフ(s);
    EXPECT_EQ(e.セリフ件数, 3);
    std::vector<std::pair<std::string, int>> seen;
    for (int i = 0; i < 4; ++i) {
        std::string line = e.getセリフ();
        // Fetching a line moves the position, so the line is taken in its own statement before the
        // position is read.
        seen.emplace_back(line, e.セリフ場所);
    }
    // The position turns to -1 with the last line itself, not one call later. That is how a caller
    // knows that no line follows, and it makes the fourth call begin again at 0.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"一", 0}, {"二", 1}, {"三", -1}, {"一", 0}}));

    // An entry without lines has nothing to give: logged, empty, and still reads as finished.
    Entry empty("セリフb", 3);
    // An empty text is not stored, so the entry still has no lines after this call.
    empty.setセリフ("");
    EXPECT_EQ(empty.getセリフ(), "");
    EXPECT_EQ(empty.セリフ場所, -1);
    EXPECT_TRUE(Log::has(LogLevel::Error, "存在しないセリフを出力しようとしました/" + empty.ToString()));
}

TEST_F(ScenarioTest, TheManagersTextListsAndLogsEveryEntry) {
    kyakuhonManager& m = read(R"(<脚本><指示書><s イベント名="b" テキスト="1"/><s イベント名="a" テキスト="2"/></指示書></脚本>)");
    Log::clear();
    const std::string b = "[イベント名=sb]\n--------\n" + m.脚本.at("sb")->ToString() + "--------------\n";
    const std::string a = "[イベント名=sa]\n--------\n" + m.脚本.at("sa")->ToString() + "--------------\n";
    // Building this text also logs each entry, as the next two checks show. The keys run b, a, so
    // sorting them would fail here.
    EXPECT_EQ(m.ToString(), b + a);  // in the document's order
    EXPECT_TRUE(Log::has(LogLevel::Info, b));
    EXPECT_TRUE(Log::has(LogLevel::Info, a));
    m.dump();
    // One record comes from ToString above and one from dump.
    EXPECT_EQ(Log::count(a), 2u);
}

TEST_F(ScenarioTest, TheShippedScenarioReads) {
    Paths::setAssetsFolder({});
    auto& m = engine.createScene("ui").createRoot("kyakuhonManager").addComponent<kyakuhonManager>();
    engine.step();
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"セリフオープニング", "セリフ脱出"}));
    EXPECT_EQ(kyakuhonManager::get脚本情報("セリフオープニング")->lines(),
              (std::vector<std::string>{"……ここはどこだろう。", "見覚えのない部屋だ。", "とにかく、ここから出なければ。"}));
    EXPECT_EQ(kyakuhonManager::get脚本情報("セリフ脱出")->lines(), std::vector<std::string>{"やっと外に出られた！"});
    // SetUp cleared the log, so an error found here was raised within this test.
    for (auto& r : Log::records()) EXPECT_NE(r.level, LogLevel::Error) << r.text;
}

// ---------------------------------------------------------------- the display of the stage base

class DialogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        com::zelkora::adv::registerSceneTypes();
        com::zelkora::ad::install();
        registerStageShellTypes();
        registerTitleShellTypes();
        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        Settings::clearOverrides();
        Log::clear();
        engine.setBuildList({{"gameenv", "MyGameAsset/Scene/gameenv", 0},
                             {"gamefront", "MyGameAsset/Scene/gamefront", 1},
                             {"commonitems", "MyGameAsset/Scene/commonitems", 2},
                             {"ui", "MyGameAsset/Scene/ui", 3},
                             {"st0", "st0", 4}});
        // The names without a branch, gamefront and commonitems, still return true and load as
        // empty scenes, which is enough for the stage's shared scenes to be complete.
        engine.setSceneBuilder([](Scene& s, const SceneEntry& e) {
            if (e.name == "gameenv") {
                Element& root = s.createRoot("GameEnv");
                root.addComponent<GameEnv>();
                root.addComponent<GameStat>();
                // These are the two sounds the panel's buttons are later expected to play.
                root.createChild("AudioController").addComponent<AudioPlayer>().items = {"ok", "cancel"};
            } else if (e.name == "ui") {
                // The shipped panel and its scenario reader (the document may be a test's).
                SceneFile::buildFile(s, fs::path(RUMOWANA_ASSETS_DIR) / "scenes" / (e.path + ".xml"));
            } else if (e.name == "st0") {
                s.createRoot("stage").addComponent<gamebase>();
            }
            return true;
        });
    }
    void TearDown() override {
        // These values are static and outlive this fixture's engine. TearDown runs before the
        // members are destroyed, so Prefs is closed while the data folder object still exists.
        GameEnv::設定完了しているか = false;
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
        Paths::setAssetsFolder({});
        Prefs::close();
    }

    // A stage entered after the start-up, with the shared scenes and their dialogue panel.
    gamebase& enterStage() {
        // The environment has to be there before the stage is entered. The flag is set by hand in
        // place of a real start-up, and the five frames give the shared scenes time to load and
        // the reader time to read its document.
        engine.loadScene("gameenv");
        engine.step();
        GameEnv::設定完了しているか = true;
        GameEnv::シーン移動("st0");
        engine.stepFrames(5);
        EXPECT_FALSE(SceneObject::Find("セリフ")->get表示可());
        // Drops whatever was played on the way in, so sounds() lists only what the test itself
        // causes.
        Audio::player()->clearCalls();
        return *engine.findActive("stage")->getComponent<gamebase>();
    }

    std::string text() const {
        TextArea* area = TextArea::Find("セリフテキスト");
        // A missing text area gives a text no line matches, so the comparison fails with a
        // readable message instead of a null access.
        return area && area->textbody ? area->textbody->text : "(no text area)";
    }
    // The text on the frame a line starts and on each frame after, until it stands whole.
    std::vector<std::string> typing(size_t frames) {
        // The first sample is taken before any step, so n frames give n + 1 texts.
        std::vector<std::string> out{text()};
        for (size_t i = 0; i < frames; ++i) {
            engine.step();
            out.push_back(text());
        }
        return out;
    }
    // Every prefix of a line of characters that are one 16-bit unit each, from empty to whole.
    static std::vector<std::string> prefixes(const std::string& line) {
        std::vector<std::string> out{""};
        for (size_t i = 0; i < line.size();) {
            const auto c = static_cast<unsigned char>(line[i]);
            // The lead byte gives the UTF-8 length: below 0x80 one byte, below 0xE0 two, otherwise
            // three. Four-byte characters would be cut, so such lines must not be passed. The
            // eleven characters of the first shipped line, three bytes each, give twelve prefixes.
            i += c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
            out.push_back(line.substr(0, i));
        }
        return out;
    }
    bool tappable(const std::string& name) {
        Element* e = engine.findActive(name);
        // Being active is not enough: the engine's check also refuses a button that lies under the
        // cover.
        return e && engine.check(*e).ok;
    }
    bool active(const std::string& name) {
        SceneObject* o = SceneObject::Find(name);
        return o && o->getアクティブ();
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (auto& c : Audio::player()->calls()) out.push_back(c.name);
        return out;
    }
    void expectLine(const std::string& line, bool last) {
        SCOPED_TRACE(line);
        const auto want = prefixes(line);
        // Must run on the very frame the line starts, before any step, since the first text
        // expected is the empty one.
        EXPECT_EQ(typing(want.size() - 1), want);
        // One more frame shows that the whole text stays, and the buttons are judged only then. A
        // line with a successor offers the advance button under the cover's protection; the last
        // one offers the close button and has no cover.
        engine.step();
        EXPECT_EQ(text(), line);
        EXPECT_TRUE(SceneObject::Find("セリフ")->get表示可());
        EXPECT_EQ(tappable("セリフ送りボタン"), !last);
        EXPECT_EQ(active("タッチ不可カバー"), !last);
        EXPECT_EQ(tappable("セリフ閉じるボタン"), last);
        EXPECT_FALSE(active("閉じるボタン"));
    }

    TempFolder data;
    Engine engine;
};

TEST_F(DialogueTest, ShowsTheScenarioLinesOneByOneThenCloses) {
    gamebase& base = enterStage();
    // The reader lives with the display: the shared scene read the document when the stage started.
    ASSERT_NE(kyakuhonManager::_instance, nullptr);
    EXPECT_EQ(kyakuhonManager::_instance->element().scene(), engine.sceneByName("ui"));
    const auto entry = kyakuhonManager::get脚本情報("セリフオープニング");
    ASSERT_NE(entry, nullptr);
    const std::vector<std::string> lines = entry->lines();
    ASSERT_EQ(lines.size(), 3u);

    base.セリフセット("セリフオープニング");
    EXPECT_TRUE(base.セリフ表示中);
    EXPECT_TRUE(Log::has(LogLevel::Info, "sss"));
    expectLine(lines[0], false);
    // The cover keeps the stage out of reach, but not the panel's own button.
    EXPECT_FALSE(tappable("閉じるボタン"));
    ASSERT_TRUE(engine.tap("セリフ送りボタン").ok);
    // No frame passes after the tap, so the tap itself has to start the next line and empty the
    // text.
    expectLine(lines[1], false);
    ASSERT_TRUE(engine.tap("セリフ送りボタン").ok);
    expectLine(lines[2], true);
    EXPECT_EQ(entry->セリフ場所, -1);

    ASSERT_TRUE(engine.tap("セリフ閉じるボタン").ok);
    EXPECT_FALSE(base.セリフ表示中);
    EXPECT_FALSE(SceneObject::Find("セリフ")->get表示可());
    EXPECT_FALSE(tappable("セリフ閉じるボタン"));
    EXPECT_TRUE(tappable("閉じるボタン"));
    // Two advances and one close, in the order they were tapped.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"ok", "ok", "cancel"}));

    // Shown again, the entry starts from its first line.
    base.セリフセット("セリフオープニング");
    expectLine(lines[0], false);
}

TEST_F(DialogueTest, ClosingWhileNoLineShowsChangesNothing) {
    gamebase& base = enterStage();
    // Closing a shown line switches this button on, so it is switched off first: if it stays off,
    // the call did nothing.
    SceneObject::Find("閉じるボタン")->setアクティブ(false);
    base.セリフ閉じる();
    EXPECT_FALSE(active("閉じるボタン"));

    // A single-line entry offers only the close button; an item close-up would close it the same way.
    base.セリフセット("セリフ脱出");
    expectLine("やっと外に出られた！", true);
    base.セリフ閉じる();
    EXPECT_FALSE(SceneObject::Find("セリフ")->get表示可());
    EXPECT_TRUE(active("閉じるボタン"));
}

TEST_F(DialogueTest, AnUnknownEventOpensNothing) {
    gamebase& base = enterStage();
    // Switched on beforehand, so that an unknown event hiding it would be noticed.
    SceneObject::Find("閉じるボタン")->setアクティブ(true);
    base.セリフセット("セリフどこにもない");
    engine.step();
    EXPECT_FALSE(base.セリフ表示中);
    EXPECT_FALSE(SceneObject::Find("セリフ")->get表示可());
    EXPECT_TRUE(active("閉じるボタン"));
}

// Characters beyond the 16-bit range count twice, and a half is never shown.
TEST_F(DialogueTest, TypingCountsSixteenBitUnits) {
    writeDocument(data.path() / "assets", R"(<脚本><指示書><s イベント名="e" テキスト="a😀b"/></指示書></脚本>)");
    // Set before the stage is entered, because the reader takes its document while the shared
    // scenes start.
    Paths::setAssetsFolder(data.path() / "assets");
    gamebase& base = enterStage();
    base.セリフセット("se");
    // The line is 1 + 2 + 1 = 4 units, hence four frames. On the second only half of the pair is
    // due, so the text stays at "a" until the third.
    EXPECT_EQ(typing(4), (std::vector<std::string>{"", "a", "a", "a😀", "a😀b"}));
}

}  // namespace
