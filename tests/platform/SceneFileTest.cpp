/*
 * Builds scenes from XML text and files and checks the resulting elements, or the file, line and
 * wording of the error. The fixture gives a test its own engine and scene, while the assets
 * folder, settings and registered tags, roles and components belong to the process. Most failure
 * tests compare the scene's roots after the throw, since a refused file must leave nothing behind.
 * The later tests cover the bounds on nesting, repetition and size, then strict XML reading.
 */
#include <gtest/gtest.h>
#include <cmath>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;

// Declared ahead because a fixture test uses it before its definition. It stands outside the
// unnamed namespace so that both name the same function.
std::string repeat(const std::string& s, int n);

namespace {

const fs::path kScenes = fs::path(RUMOWANA_TEST_ASSETS) / "scenes";

// Looks up a component of an element that comes later in the same file.
struct Probe : Component {
    std::string target;
    std::string seen = "(nothing)";
    int awakes = 0;
    // Counts over all probes, because a probe of a refused file is gone before its own counter
    // could be read.
    static inline int allAwakes = 0;
    // Records what can be found at the moment of waking. "(nothing)" means the probe has not
    // woken, "(no text)" that it woke but found no target with a Text.
    void awake() override {
        ++awakes;
        ++allAwakes;
        Element* e = element().scene() ? element().scene()->findAny(target) : nullptr;
        Text* t = e ? e->getComponent<Text>() : nullptr;
        seen = t ? t->text : "(no text)";
    }
};

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::setAssetsFolder(kScenes);  // its pictures.xml is the catalogue
        Resources::reload();
        // SetUp runs for each test but registrations last for the process, so the static
        // initialiser makes them once, on the first test.
        static bool registered = [] {
            SceneFile::registerComponent("TestProbe", [](Element& e, Attrs& a) {
                e.addComponent<Probe>().target = a.str("target");
            });
            SceneFile::registerTag("testview", {{"Image"}, {{"w", "100"}, {"h", "50"}, {"color", "#00FF00"}}});
            SceneFile::registerRole("test透明_*", {{"Image", "Button"}, {{"alpha", "0"}, {"sound", "unused"}}});
            // Names matching this pattern also match the one above. The overlap is deliberate and
            // lets a test see how two roles combine on one element.
            SceneFile::registerRole("test透明_big*", {{}, {{"w", "300"}, {"h", "300"}}});
            return true;
        }();
        (void)registered;
    }
    // Undoes the process-wide state a test may have changed, such as the screen size set by the
    // room test.
    void TearDown() override {
        Settings::clearOverrides();
        Paths::setAssetsFolder({});
        Resources::reload();
    }
    // Errors in text built here carry "t.xml" as their file name, which the failure tests compare.
    void build(const std::string& xml) { SceneFile::build(scene, xml, "t.xml"); }
    // Searches the whole engine, so it also finds elements in the survivor scene and inactive
    // ones. A missing name throws, which fails the test with that name instead of dereferencing
    // null.
    Element& find(const char* name) {
        Element* e = engine.findAny(name);
        if (!e) throw std::runtime_error(std::string("missing ") + name);
        return *e;
    }
    static std::vector<std::string> names(const std::vector<std::shared_ptr<Element>>& list) {
        std::vector<std::string> out;
        for (auto& e : list) out.push_back(e->name());
        return out;
    }

    // Must stay declared before scene, which refers to a scene this engine creates.
    Engine engine;
    Scene& scene = engine.createScene("t");
};

TEST_F(SceneFileTest, RoomFileBuildsHierarchyComponentsGeometryAndColours) {
    // The room's canvas is landscape: on a landscape screen of the design size its points are pixels.
    Settings::set("screen_width", "1136");
    Settings::set("screen_height", "640");
    SceneFile::buildFile(scene, kScenes / "room.xml");

    EXPECT_EQ(names(scene.roots()), (std::vector<std::string>{"Canvas", "Plain"}));
    // A surviving element is a root of the engine's survivor scene and does not appear among the
    // roots of the scene the file was built into.
    EXPECT_EQ(names(engine.survivorScene().roots()), (std::vector<std::string>{"GameEnv"}));
    EXPECT_EQ(find("bg_01").path(), "Canvas/Views/bg_01");

    auto* canvas = find("Canvas").getComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->sortingOrder, 3);
    EXPECT_EQ(canvas->orientation, Orientation::Landscape);

    // Under a canvas everything is laid out; by default stretched, offset by x,y.
    auto* views = find("Views").getComponent<RectLayout>();
    ASSERT_TRUE(views);
    EXPECT_EQ(placementOf(find("Views"))->rect.x1, 1136);
    auto* bg = find("bg_01").getComponent<Image>();
    ASSERT_TRUE(bg && bg->sprite);
    EXPECT_EQ(bg->picture(), "Images/Stage/bg_01");
    EXPECT_EQ(bg->sprite->rect.width(), 1136);
    EXPECT_EQ(bg->sprite->rect.height(), 640);
    EXPECT_EQ(find("bg_01").getComponent<RectLayout>()->anchoredPosition, (Vec2{2000, 0}));
    EXPECT_EQ(placementOf(find("bg_01"))->rect.x0, 2000);

    auto& msg = find("msg");
    ASSERT_TRUE(msg.getComponent<Text>());
    EXPECT_EQ(msg.getComponent<Text>()->text, "こんにちは");
    EXPECT_EQ(msg.getComponent<Text>()->color, (Color{1, 0, 0, 0.25f}));
    Rect r = placementOf(msg)->rect;
    // 600 by 80 points, centred across the 1136 wide canvas: 568 - 300 = 268 and 568 + 300 = 868.
    EXPECT_EQ((std::vector<float>{r.x0, r.y0, r.x1, r.y1}), (std::vector<float>{268, 550, 868, 630}));

    auto& ok = find("ok");
    ASSERT_TRUE(ok.getComponent<Image>() && ok.getComponent<Button>());
    EXPECT_FALSE(ok.getComponent<Button>()->interactable);
    EXPECT_FALSE(ok.getComponent<Image>()->hitTest);
    EXPECT_EQ(ok.getComponent<Image>()->color, (Color{0, 1, 0, 128 / 255.0f}));
    EXPECT_EQ(ok.getComponent<Image>()->sprite->rect.width(), 200);
    r = placementOf(ok)->rect;
    // 200 by 80 around the middle of the canvas at (568, 320), so the edges are 468, 280, 668 and
    // 360.
    EXPECT_EQ((std::vector<float>{r.x0, r.y0, r.x1, r.y1}), (std::vector<float>{468, 280, 668, 360}));

    auto& shade = find("shade");
    EXPECT_FALSE(shade.activeSelf());
    EXPECT_FALSE(shade.getComponent<Image>()->drawn());
    EXPECT_FALSE(shade.getComponent<Image>()->sprite);
    // An inactive element still has a place in the layout, though it is not drawn.
    EXPECT_EQ(placementOf(shade)->rect.y1, 320);

    // Outside a canvas and without geometry: no layout.
    EXPECT_TRUE(find("GameEnv").survives());
    EXPECT_TRUE(find("GameEnv").getComponent<Camera>());
    EXPECT_FALSE(find("GameEnv").getComponent<RectLayout>());
    EXPECT_TRUE(find("Plain").components().empty());
}

TEST_F(SceneFileTest, ForFamiliesRepeatWithSubstitutedValues) {
    build(R"(<scene><canvas name="C">
      <for var="i" from="0" to="2">
        <for var="j" from="1" to="{i}">
          <e name="cell_{i}_{j}" x="{(i*10+j)*-2}"/>
        </for>
        <img name="input_1_{i}" x="{i*40+20}" active="{i==0}"/>
      </for>
      <for var="i" from="3" to="2"><e name="never"/></for>
    </canvas></scene>)");
    // For i = 0 the inner loop runs from 1 to 0 and makes nothing, so input_1_0 comes first. For i
    // = 2 it makes cell_2_1 and cell_2_2 before input_1_2. A range that ends below its start is
    // empty and no error, so "never" is not built.
    EXPECT_EQ(names(find("C").children()), (std::vector<std::string>{"input_1_0", "cell_1_1", "input_1_1", "cell_2_1",
                                                                       "cell_2_2", "input_1_2"}));
    // The second round gives 2*40+20 = 100 here, and cell_2_2 below gives (2*10+2)*-2 = -44.
    EXPECT_EQ(find("input_1_2").getComponent<RectLayout>()->anchoredPosition->x, 100);
    EXPECT_EQ(find("cell_2_2").getComponent<RectLayout>()->anchoredPosition->x, -44);
    // A comparison yields 1 or 0, which serves directly as the flag: i==0 holds in the first round
    // only.
    EXPECT_TRUE(find("input_1_0").activeSelf());
    EXPECT_FALSE(find("input_1_1").activeSelf());
}

TEST_F(SceneFileTest, ExpressionsFollowIntegerArithmeticAndPrecedence) {
    // With n = 5: division and remainder round toward zero, subtraction groups from the left, and
    // comparisons print 1 or 0. A padded width counts digits without the sign, so -5 with 03 gives
    // "-005". In hex, 5*23 = 115 is 73 and 5*51 = 255 is FF, or ff for a small x. "<" is written
    // as &lt; because the expression sits in an XML attribute.
    const std::pair<const char*, const char*> cases[] = {
        {"{1+2*3}", "7"},        {"{(1+2)*3}", "9"},   {"{7/2}", "3"},          {"{-7%3}", "-1"},
        {"{10-4-3}", "3"},       {"{2*-n}", "-10"},    {"{n&lt;=5}{n&lt;5}", "10"},   {"{n!=5}{n>=6}{n>4}", "001"},
        {"a{n}b{ n + 1 }c", "a5b6c"}, {"no braces", "no braces"},
        // Formats: zero padding to a width, hex.
        {"{n:02}_{n*3:03}_{n*20:02}", "05_015_100"}, {"{-n:03}", "-005"}, {"{n-5:02}", "00"},
        {"#{n*23:02X}8080", "#738080"}, {"{n*51:X}{n*51:x}{n-5:02X}", "FFff00"},
    };
    // A loop of one round is the way to give n the value 5.
    std::string xml = "<scene><for var=\"n\" from=\"5\" to=\"5\">";
    for (size_t i = 0; i < std::size(cases); ++i)
        xml += "<text name=\"t" + std::to_string(i) + "\" text=\"" + cases[i].first + "\"/>";
    build(xml + "</for></scene>");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(find(("t" + std::to_string(i)).c_str()).getComponent<Text>()->text, cases[i].second) << cases[i].first;
}

TEST_F(SceneFileTest, NumbersReadAsWritten) {
    // Spaces around a number and a leading plus are accepted. The results are compared exactly, so
    // a value must come out as the same float the C++ literal gives; 16777217 becomes 16777216 on
    // both sides.
    const std::pair<const char*, float> cases[] = {
        {"7", 7},           {"+7", 7},        {" 12 ", 12},     {"-3", -3},        {"0.5", 0.5f},
        {"-2.25", -2.25f},  {"1e3", 1000},    {"123456789", 123456789.0f},    {"1234567890", 1234567890.0f},
        {"16777217", 16777217.0f},  // past a float's whole numbers: rounded as the general reader rounds
    };
    std::string xml = "<scene><canvas name=\"C\">";
    for (size_t i = 0; i < std::size(cases); ++i)
        xml += "<e name=\"n" + std::to_string(i) + "\" x=\"" + cases[i].first + "\"/>";
    build(xml + "<e name=\"minus0\" x=\"-0\"/></canvas></scene>");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(find(("n" + std::to_string(i)).c_str()).getComponent<RectLayout>()->anchoredPosition->x, cases[i].second)
            << cases[i].first;
    // -0 equals 0 in a comparison, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(find("minus0").getComponent<RectLayout>()->anchoredPosition->x));
}

TEST_F(SceneFileTest, RolesAndTagDefaultsGiveWayToTheFile) {
    build(R"(<scene><canvas name="C">
      <testview name="v1"/>
      <testview name="v2" w="10" h="20" color="#0000FF"/>
      <testview name="test透明_door" c="Button,Image"/>
      <e name="test透明_spot" alpha="0.5"/>
      <e name="test透明_big_zone"/>
    </canvas></scene>)");
    // Both helpers rely on the component being there: elements under a canvas have a RectLayout,
    // and the names asked for colour get an Image from their tag or role.
    auto size = [&](const char* n) { return find(n).getComponent<RectLayout>()->sizeDelta; };
    auto color = [&](const char* n) { return find(n).getComponent<Image>()->color; };

    EXPECT_EQ(size("v1"), (Vec2{100, 50}));
    EXPECT_EQ(color("v1"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(size("v2"), (Vec2{10, 20}));
    EXPECT_EQ(color("v2"), (Color{0, 0, 1, 1}));

    // Tag, role and file name the same types: each applies once. The role's alpha wins over the tag's colour.
    auto& door = find("test透明_door");
    EXPECT_EQ(door.getComponents<Image>().size(), 1u);
    EXPECT_EQ(door.getComponents<Button>().size(), 1u);
    // The tag's #00FF00 gives (0, 1, 0) with alpha 1, then the role's alpha of 0 replaces just the
    // last part.
    EXPECT_EQ(color("test透明_door"), (Color{0, 1, 0, 0}));
    // The file's own alpha of 0.5 beats the role's 0. No colour is given anywhere, so the rest
    // stays white.
    EXPECT_EQ(color("test透明_spot"), (Color{1, 1, 1, 0.5f}));
    EXPECT_TRUE(find("test透明_spot").getComponent<Button>());

    // Both roles match; the first registered gives the components, the second the size.
    EXPECT_EQ(color("test透明_big_zone").a, 0);
    EXPECT_EQ(size("test透明_big_zone"), (Vec2{300, 300}));
}

// A family written once: a lock's dials with their faces, in stage 1's names (one-digit faces,
// the first one shown), used with defaults, from a loop, and by another family.
TEST_F(SceneFileTest, FamiliesBuildTheirContentWhereTheirTagStands) {
    build(R"(<scene>
      <family tag="testdial" lock="" dial="" faces="" first="1">
        <e name="input_{lock:02}_{dial}_{first}" x="{dial*100}" active="1"/>
        <for var="f" from="{first+1}" to="{faces}"><e name="input_{lock:02}_{dial}_{f}" x="{dial*100}" active="0"/></for>
      </family>
      <family tag="testlock" lock="" dials="" faces="3">
        <canvas name="lock_input_{lock:02}">
          <for var="d" from="1" to="{dials}"><testdial lock="{lock}" dial="{d}" faces="{faces}"/></for>
          <e name="透明_btn_input_{lock:02}"/>
        </canvas>
      </family>
      <testlock lock="7" dials="2"/>
      <for var="k" from="1" to="2"><testlock lock="{k*10}" dials="1" faces="{k}"/></for>
      <canvas name="digits"><testdial lock="3" dial="1" faces="2" first="0"/></canvas>
    </scene>)");
    // A family's tag leaves no element of its own: the canvases inside testlock become roots, in
    // the order of their uses.
    EXPECT_EQ(names(scene.roots()), (std::vector<std::string>{"lock_input_07", "lock_input_10", "lock_input_20", "digits"}));
    EXPECT_EQ(names(find("lock_input_07").children()),
              (std::vector<std::string>{"input_07_1_1", "input_07_1_2", "input_07_1_3", "input_07_2_1", "input_07_2_2",
                                        "input_07_2_3", "透明_btn_input_07"}));
    // With one face the loop runs from first+1 = 2 to 1 and adds nothing, so only the shown face
    // is built.
    EXPECT_EQ(names(find("lock_input_10").children()), (std::vector<std::string>{"input_10_1_1", "透明_btn_input_10"}));
    EXPECT_EQ(names(find("lock_input_20").children()),
              (std::vector<std::string>{"input_20_1_1", "input_20_1_2", "透明_btn_input_20"}));
    // Passing first="0" replaces the default of 1: face 0 is the shown one and the loop adds faces
    // 1 and 2.
    EXPECT_EQ(names(find("digits").children()), (std::vector<std::string>{"input_03_1_0", "input_03_1_1", "input_03_1_2"}));
    EXPECT_TRUE(find("input_07_2_1").activeSelf());
    EXPECT_FALSE(find("input_07_2_3").activeSelf());
    // The dial's number sets the position: 2*100 = 200 for all faces of the second dial.
    EXPECT_EQ(find("input_07_2_3").getComponent<RectLayout>()->anchoredPosition->x, 200);
}

TEST_F(SceneFileTest, FamilyMistakesNameTheLineAndTheUse) {
    const std::string def = "<family tag=\"f\" a=\"\" b=\"2\">\n<e name=\"x_{a}_{b}_{c}\"/>\n</family>\n";
    struct Case {
        std::string xml;
        int line;
        const char* fragment;
    };
    // The first case shows that a family does not see the loop variables around its use: c exists
    // where <f> stands, yet is unknown inside. Such an error names the line in the definition and
    // adds the use in brackets. Mistakes in the use itself, like a missing or unknown attribute,
    // are told at the use.
    const Case cases[] = {
        {def + "<for var=\"c\" from=\"1\" to=\"1\"><f a=\"1\"/></for>", 2, "unknown variable 'c' (in <f> at line 4)"},
        {def + "<f b=\"1\"/>", 4, "<f> needs 'a'"},
        {def + "<f a=\"1\" z=\"1\"/>", 4, "unknown attribute 'z' on <f>"},
        {def + "<f a=\"one\"/>", 4, "bad integer 'one' for 'a' of <f>"},
        {"<family tag=\"f\"><f/></family>\n<f/>", 1, "<f> uses itself (in <f> at line 2)"},
        {"<e name=\"p\"><family tag=\"f\"/></e>", 1, "<family> stands only directly in <scene>"},
        {"<family tag=\"img\"/>", 1, "tag 'img' is taken"},
        {"<family a=\"1\"/>", 1, "<family> without a tag"},
        {"<family tag=\"f\" a=\"x\"/>", 1, "bad integer 'x' for 'a' of <family>"},
        {"<family tag=\"f\" a-b=\"1\"/>", 1, "'a-b' of <family> is not a variable name"},
        {"<f/>\n<family tag=\"f\"/>", 1, "unknown tag 'f'"},  // known from its definition on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        try {
            build("<scene>" + c.xml + "</scene>");
            ADD_FAILURE() << "built";
        } catch (const SceneFileError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        // Checked in every round, since all cases build into the same scene and a leftover would
        // spoil the next.
        EXPECT_TRUE(scene.roots().empty());
    }
}

// Scenes of one kind share their families through a file of families; a mistake inside one is
// told at its own file's line, with the use that reached it.
TEST_F(SceneFileTest, FamiliesComeFromAFileOfFamilies) {
    testsupport::TempFolder assets("families");
    fs::create_directories(assets.path() / "scenes" / "kind");
    // Takes a path below the scenes folder without its extension. The temporary stream closes at
    // the end of the statement, so the text is on disk before a build reads it.
    auto write = [&](const std::string& path, const std::string& text) {
        std::ofstream(assets.path() / "scenes" / (path + ".xml")) << text;
    };
    write("kind/families",
          "<families>\n"
          "  <family tag=\"part\" k=\"\"><e name=\"part_{k}\"/></family>\n"
          "  <family tag=\"row\" n=\"\"><for var=\"k\" from=\"1\" to=\"{n}\"><part k=\"{k}\"/></for></family>\n"
          "  <family tag=\"broken\"><e name=\"x_{nothing}\"/></family>\n"
          "</families>\n");
    write("kind/stray", "<families>\n<e name=\"loose\"/>\n</families>\n");
    write("kind/empty", "<families/>\n");
    write("kind/big", "<families><!--" + std::string(1 << 20, '.') + "--></families>\n");
    // This file and the links below lead to real files outside the scenes folder, so their refusal
    // cannot be mistaken for a file that is absent.
    std::ofstream(assets.path() / "outside.xml") << "<families/>\n";
    fs::create_symlink(assets.path() / "outside.xml", assets.path() / "scenes" / "kind" / "linked.xml");
    fs::create_directories(assets.path() / "elsewhere");
    std::ofstream(assets.path() / "elsewhere" / "families.xml") << "<families/>\n";
    fs::create_directory_symlink(assets.path() / "elsewhere", assets.path() / "scenes" / "out");
    Paths::setAssetsFolder(assets.path());
    // row runs its loop twice and uses part from the same file, giving part_1 and part_2. The
    // scene can also use part directly, even inside another element.
    build("<scene>\n<families file=\"kind/families\"/>\n<row n=\"2\"/>\n<e name=\"own\"><part k=\"9\"/></e>\n</scene>");
    EXPECT_EQ(names(scene.roots()), (std::vector<std::string>{"part_1", "part_2", "own"}));
    EXPECT_EQ(names(find("own").children()), (std::vector<std::string>{"part_9"}));

    struct Case {
        std::string xml, file;
        int line;
        const char* fragment;
    };
    const std::string families = (assets.path() / "scenes" / "kind" / "families.xml").string();
    const Case cases[] = {
        {"<families file=\"kind/families\"/>\n\n<broken/>", families, 4, "unknown variable 'nothing' (in <broken> at line 3 of t.xml)"},
        {"<families file=\"kind/none\"/>", "t.xml", 1, "cannot read the families file"},
        {"<families file=\"kind/stray\"/>", (assets.path() / "scenes" / "kind" / "stray.xml").string(), 2,
         "a families file holds only <family>, not <e>"},
        {"<e name=\"p\"><families file=\"kind/families\"/></e>", "t.xml", 1, "<families> stands only directly in <scene>"},
        {"<families/>", "t.xml", 1, "<families> needs a 'file'"},
        {"<families file=\"kind/families\"/>\n<families file=\"kind/families\"/>", families, 2, "tag 'part' is taken"},
        // Only files inside the folder of scene files: no climbing out, no absolute path, no link out.
        {"<families file=\"../outside\"/>", "t.xml", 1, "the families file '../outside' is not inside the folder of scene files"},
        {"<families file=\"kind/../../outside\"/>", "t.xml", 1, "is not inside the folder of scene files"},
        {"<families file=\"" + (assets.path() / "outside").string() + "\"/>", "t.xml", 1, "is not inside the folder of scene files"},
        {"<families file=\"kind/linked\"/>", "t.xml", 1, "the families file 'kind/linked' is not inside the folder of scene files"},
        {"<families file=\"out/families\"/>", "t.xml", 1, "the families file 'out/families' is not inside the folder of scene files"},
        // What families files bring in counts against the file's bounds: their number, and their bytes.
        {repeat("<families file=\"kind/empty\"/>\n", 70), "t.xml", 65, "the file brings in more than 64 families files"},
        {repeat("<families file=\"kind/big\"/>\n", 40), "t.xml", 16,
         "the file and the families files it brings in come to more than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // A new engine per case, so the elements built by the first part of this test are not in
        // the scene checked below.
        Engine fresh;
        Scene& s = fresh.createScene("t");
        try {
            SceneFile::build(s, "<scene>" + c.xml + "</scene>", "t.xml");
            ADD_FAILURE() << "built";
        } catch (const SceneFileError& e) {
            EXPECT_EQ(e.file(), c.file) << e.what();
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        EXPECT_TRUE(s.roots().empty());
    }
}

TEST_F(SceneFileTest, RolePatternsMatchWholeNames) {
    // "*" stands for any run of characters, even none, and "#" for one or more digits. The whole
    // name must fit, so "lock_e_ani01_hidari" fails for what follows the digits and "input_01__05"
    // for having no digit between two underscores.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"01_center_cl01_ani00", "*_ani#", true},  {"lock_e_ani01_hidari", "*_ani#", false},
        {"x_ani", "*_ani#", false},                {"x_ani0a", "*_ani#", false},
        {"_ani123", "*_ani#", true},               {"透明_door", "透明_*", true},
        {"半透明_door", "透明_*", false},          {"透明_", "透明_*", true},
        {"input_01_2_05", "input_#_#_#", true},    {"input_01__05", "input_#_#_#", false},
        {"abc", "abc", true},                      {"abcd", "abc", false},
        {"", "*", true},                           {"7", "#", true},
    };
    for (auto& [name, pattern, match] : cases) EXPECT_EQ(SceneFile::nameMatches(name, pattern), match) << name << " " << pattern;
}

TEST_F(SceneFileTest, NoCreationHookRunsBeforeTheWholeFileExists) {
    build(R"(<scene>
      <e name="probe" c="TestProbe" target="later"/>
      <e name="box"><text name="later" text="here"/></e>
    </scene>)");
    auto* p = find("probe").getComponent<Probe>();
    ASSERT_TRUE(p);
    // The probe comes first in the file and its target later, inside another element. Waking it
    // while the file was still being built would have left "(no text)" here.
    EXPECT_EQ(p->seen, "here");
    EXPECT_EQ(p->awakes, 1);
}

TEST_F(SceneFileTest, MalformedFilesNameTheLineAndLeaveTheSceneAsItWas) {
    struct Case {
        const char* body;  // follows two lines that build fine
        int line;
        const char* fragment;
    };
    // In the loop with {6/(2-i)} the rounds for 0 and 1 work out and build elements; the round for
    // 2 divides by zero, and everything built so far has to go as well. "{1/0+}" reports the
    // division because it is met before the missing value. The number "1O" ends in a letter, and a
    // number must be readable to its end.
    const Case cases[] = {
        {"<e name=\"a\">\n</scene>", 4, "mismatch"},
        {"<e/>", 3, "<e> without a name"},
        {"<e name=\"\"/>", 3, "without a name"},
        {"<box name=\"a\"/>", 3, "unknown tag 'box'"},
        {"<e name=\"a\" colour=\"#fff\"/>", 3, "unknown attribute 'colour' on a"},
        {"<e name=\"a\" color=\"#FF0000\"/>", 3, "unknown attribute 'color' on a"},  // no graphic to colour
        {"<e name=\"a\" c=\"Camera, Nope\"/>", 3, "unknown component 'Nope' on a"},
        {"<for var=\"i\" from=\"0\" to=\"1\">\n\n<e name=\"a_{i+}\"/></for>", 5, "bad expression '{i+}'"},
        {"<e name=\"a_{j}\"/>", 3, "unknown variable 'j'"},
        {"<e name=\"a_{1/0}\"/>", 3, "division by zero"},
        {"<e name=\"a_{1\"/>", 3, "unclosed '{'"},
        // A value is read once and worked out every round: a fault of a late round still stops the file.
        {"<for var=\"i\" from=\"0\" to=\"3\"><e name=\"a_{6/(2-i)}\"/></for>", 3, "division by zero"},
        // The first fault in reading order is the one told.
        {"<e name=\"a_{j}_{1\"/>", 3, "unknown variable 'j'"},
        {"<e name=\"a_{1/0+}\"/>", 3, "division by zero"},
        {"<e name=\"a_{1+}_{j}\"/>", 3, "missing value"},
        {"<e name=\"a\" w=\"5\"/>", 3, "'w' without 'h' on a"},
        {"<e name=\"a\" x=\"1O\"/>", 3, "bad number '1O' for 'x' on a"},
        {"<e name=\"a\" x=\"--1\"/>", 3, "bad number '--1' for 'x' on a"},
        {"<e name=\"a\" x=\"-\"/>", 3, "bad number '-' for 'x' on a"},
        {"<e name=\"a\"><e name=\"b\" survive=\"1\"/></e>", 3, "'survive' on b"},
        {"<img name=\"a\" img=\"Images/none\"/>", 3, "no picture 'Images/none'"},
        {"<for var=\"i\" from=\"0\"><e name=\"a\"/></for>", 3, "needs 'from' and 'to'"},
        {"<e name=\"a_{3:2}\"/>", 3, "bad format in '{3:2}'"},
        {"<e name=\"a_{3:02d}\"/>", 3, "bad format in '{3:02d}'"},
        {"<e name=\"a_{2-3:X}\"/>", 3, "bad format in '{2-3:X}' for the value -1"},
        {"<e name=\"a_{3:}\"/>", 3, "bad format"},
    };
    // Stands in the scene before any build, so the check in the loop shows that a refused file
    // removes its own elements and no others.
    scene.createRoot("Keep");
    // The counter lasts for the process, so other tests may have raised it already and only the
    // difference counts.
    const int awakesBefore = Probe::allAwakes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The canvas with its probe builds without error before the faulty body is reached, which
        // gives each case something to roll back.
        const std::string xml = std::string("<scene>\n<canvas name=\"first\" c=\"TestProbe\"><e name=\"inner\"/></canvas>\n") +
                                c.body + "\n</scene>";
        try {
            build(xml);
            ADD_FAILURE() << "built";
        } catch (const SceneFileError& e) {
            EXPECT_EQ(e.file(), "t.xml");
            EXPECT_EQ(e.line(), c.line);
            // rfind with position 0 tests the start of the message alone, which must read like
            // "t.xml:3: ".
            EXPECT_EQ(std::string(e.what()).rfind("t.xml:" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        EXPECT_EQ(names(scene.roots()), (std::vector<std::string>{"Keep"}));
    }
    EXPECT_TRUE(engine.survivorScene().roots().empty());
    EXPECT_EQ(Probe::allAwakes, awakesBefore);  // the rolled-back probes never woke

    try {
        SceneFile::buildFile(scene, kScenes / "missing.xml");
        ADD_FAILURE() << "built";
    } catch (const SceneFileError& e) {
        // A file that cannot be read has no line to point at, so the error carries 0.
        EXPECT_EQ(e.line(), 0);
        EXPECT_NE(std::string(e.what()).find("missing.xml"), std::string::npos);
    }
}

TEST_F(SceneFileTest, BuildListNumbersScenesInOrder) {
    auto list = SceneFile::readBuildList(kScenes / "build.xml");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ((std::vector<std::string>{list[0].name, list[0].path}), (std::vector<std::string>{"title", "title"}));
    // The name is the last part of the path. Numbers start at 0 and follow the order in the file.
    EXPECT_EQ((std::vector<std::string>{list[1].name, list[1].path}),
              (std::vector<std::string>{"gameenv", "MyGameAsset/Scene/gameenv"}));
    EXPECT_EQ(list[0].number, 0);
    EXPECT_EQ(list[1].number, 1);

    // An absent build list is simply empty, whereas an absent scene file throws.
    EXPECT_TRUE(SceneFile::readBuildList(kScenes / "missing.xml").empty());
    try {
        SceneFile::readBuildList(kScenes / "build_duplicate.xml");
        ADD_FAILURE() << "read";
    } catch (const SceneFileError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_NE(std::string(e.what()).find("'stage' listed twice"), std::string::npos) << e.what();
    }

    Paths::setAssetsFolder({});
    EXPECT_NO_THROW(SceneFile::readBuildList(SceneFile::fileOf("build")));  // the shipped list stays readable
}

}  // namespace

namespace {

TEST(SceneFileRegistration, AGroupRegistersOnceEvenWhenItCallsItselfBack) {
    int runs = 0;
    std::function<void()> group = [&] {
        // The name must count as registered from this call on and not from the end of the group.
        // Otherwise the nested group() below would pass the check again and recurse without end.
        if (!SceneFile::firstRegistration("test group")) return;
        ++runs;
        group();  // a group that calls one that calls it back
    };
    group();
    group();
    EXPECT_EQ(runs, 1);
    // Names are independent: another group still gets its first time, and the second call with
    // that name is refused.
    EXPECT_TRUE(SceneFile::firstRegistration("another test group"));
    EXPECT_FALSE(SceneFile::firstRegistration("another test group"));
}

}  // namespace

// Files a careless tool or a hostile hand could write: each stops with the file and line instead
// of running off the stack or building for ever.
// Each bound is its own case, so the slow ones (a hundred thousand elements, a million rounds)
// run side by side.
struct Bound {
    // Becomes the test's name, so it has to be unique and made of letters and digits.
    const char* label;
    std::string body;  // follows the line "<scene>"
    int line;
    const char* fragment;
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Families on line 2, each using the one before: `usesEach` times in each.
std::string familyChain(int count, int usesEach) {
    // For a count of 3 with two uses each, f1 uses f0 twice and f2 uses f1 twice, so the single
    // <f2/> at the end expands to four uses of f0. The definitions share one line and that last
    // use stands on the next.
    std::string out = "<family tag=\"f0\"/>";
    for (int k = 1; k < count; ++k) {
        out += "<family tag=\"f" + std::to_string(k) + "\">";
        for (int u = 0; u < usesEach; ++u) out += "<f" + std::to_string(k - 1) + "/>";
        out += "</family>";
    }
    return out + "\n<f" + std::to_string(count - 1) + "/>";
}

std::vector<Bound> bounds() {
    const std::string loop99999 = "<for var=\"i\" from=\"0\" to=\"99998\">\n<for var=\"j\" from=\"0\" to=\"99998\">\n";
    return {
        {"ElementDepth", repeat("<e name=\"a\">\n", 7000) + repeat("</e>", 7000), 258, "elements nested more than 256 deep"},
        {"Parentheses", "<e name=\"a_{" + repeat("(", 33000) + "1" + repeat(")", 33000) + "}\"/>", 2, "nested more than 100 deep"},
        {"Signs", "<e name=\"a_{" + repeat("-", 33000) + "1}\"/>", 2, "nested more than 100 deep"},
        {"LoopDepth", repeat("<for var=\"i\" from=\"0\" to=\"0\">\n", 30000) + "<e name=\"a\"/>" + repeat("</for>", 30000), 34,
         "<for> nested more than 32 deep"},
        {"Elements", loop99999 + "<e name=\"a_{i}_{j}\"/>\n</for></for>", 4, "makes more than 100000 elements"},
        {"Rounds", loop99999 + "</for></for>", 2, "run more than 1000000 rounds"},
        {"FamilyDepth", familyChain(40, 1), 2, "nested more than 32 deep among loops and families"},
        {"FamilyRounds", familyChain(27, 2), 2, "run more than 1000000 rounds"},  // doubling 26 times over
        // A long sum worked out in every round of a long loop: minutes, unbounded.
        {"EvaluatedText",
         "<for var=\"i\" from=\"0\" to=\"999\">\n<for var=\"k\" from=\"0\" to=\"999\">\n<for var=\"j\" from=\"1\" to=\"{0" +
             repeat("+1", 100000) + "-100000}\">\n</for></for></for>",
         4, "the file works out more than 16777216 characters of {...} values"},
        // Long values made many times over: 2 GB, unbounded.
        {"BuiltBytes",
         "<for var=\"i\" from=\"1\" to=\"99999\">\n<text name=\"t{i}\" text=\"" + repeat("x", 20000) + "\"/>\n</for>", 3,
         "the file builds more than 67108864 bytes of attribute values"},
        {"NameLength", "<e name=\"{1}" + repeat("x", 20000) + "\"/>", 2, "the name of <e> is longer than 1000 bytes"},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must share Bound's namespace. It
// prints the short label in place of the struct's contents.
void PrintTo(const Bound& c, std::ostream* os) { *os << c.label; }

// Takes over the whole fixture, including its scene, build() and registrations, and adds the
// parameter, so each bound runs with a new engine.
class SceneFileBoundTest : public SceneFileTest, public ::testing::WithParamInterface<Bound> {};

TEST_P(SceneFileBoundTest, IsRefusedAtItsLine) {
    const Bound& c = GetParam();
    // The scene is not empty beforehand, so the last check tells a clean rollback from a scene
    // that was wiped.
    scene.createRoot("Keep");
    try {
        build("<scene>\n" + c.body + "\n</scene>");
        ADD_FAILURE() << "built";
    } catch (const SceneFileError& e) {
        EXPECT_EQ(e.file(), "t.xml");
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
    EXPECT_EQ(names(scene.roots()), (std::vector<std::string>{"Keep"}));
}

INSTANTIATE_TEST_SUITE_P(Bounds, SceneFileBoundTest, ::testing::ValuesIn(bounds()),
                         [](const ::testing::TestParamInfo<Bound>& info) { return std::string(info.param.label); });

TEST_F(SceneFileTest, RightUpToTheBoundsIsStillAScene) {
    // A value is one level, each parenthesis or sign one more: 99 of them reach the 100 allowed.
    build("<scene>\n" + repeat("<e name=\"d\">", 256) + repeat("</e>", 256) + "<e name=\"x_{" + repeat("(", 99) + "1" +
          repeat(")", 99) + "}\"/>\n<e name=\"y_{" + repeat("-", 98) + "+2}\"/>\n" +
          repeat("<for var=\"i\" from=\"0\" to=\"0\">", 32) + "<e name=\"z_{i}\"/>" + repeat("</for>", 32) + "\n</scene>");
    // find() throws for a missing name, so not throwing proves that the element was built.
    EXPECT_NO_THROW(find("x_1"));
    // 98 minus signs cancel out and the plus changes nothing, which leaves 2 in the name.
    EXPECT_NO_THROW(find("y_2"));
    // The 32 loops all use the variable i, so an inner loop may reuse the name of one around it.
    EXPECT_NO_THROW(find("z_0"));
}

// One step past each bound above is refused, so the bounds stand where they are said to.
TEST_F(SceneFileTest, OneStepPastTheBoundsIsRefused) {
    struct Case {
        std::string body;
        const char* fragment;
    };
    // The value itself takes one level, so 100 parentheses or signs make 101. The other two cases
    // go to the 257th element and the 33rd loop.
    const Case cases[] = {
        {"<e name=\"x_{" + repeat("(", 100) + "1" + repeat(")", 100) + "}\"/>", "nested more than 100 deep"},
        {"<e name=\"y_{" + repeat("-", 100) + "2}\"/>", "nested more than 100 deep"},
        {repeat("<e name=\"d\">", 257) + repeat("</e>", 257), "elements nested more than 256 deep"},
        {repeat("<for var=\"i\" from=\"0\" to=\"0\">", 33) + "<e name=\"z_{i}\"/>" + repeat("</for>", 33),
         "<for> nested more than 32 deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        try {
            build("<scene>\n" + c.body + "\n</scene>");
            ADD_FAILURE() << "built";
        } catch (const SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

// A scene file past the bound its families files share is refused before it is read, and one
// given as text before it is parsed; families files then never get a bound below nothing.
TEST_F(SceneFileTest, AFileTooLargeToBuildIsRefusedWhole) {
    testsupport::TempFolder folder;
    const auto file = folder.path() / "huge.xml";
    std::ofstream(file) << "<scene>";
    // One byte more than 16777216. The added zero bytes are not XML, so getting the message about
    // size shows that the size is checked before the content.
    std::filesystem::resize_file(file, (16u << 20) + 1);  // sparse: nothing is written
    // Hides the fixture's scene, so the builds and the final check below concern this one.
    Scene& scene = engine.createScene("huge");
    try {
        SceneFile::buildFile(scene, file);
        ADD_FAILURE() << "built";
    } catch (const SceneFileError& e) {
        EXPECT_NE(std::string(e.what()).find("the file comes to more than 16777216 bytes"), std::string::npos) << e.what();
    }
    // Well-formed XML whose blanks alone fill the limit; the two tags add 15 bytes and take it
    // over.
    std::string text = "<scene>" + std::string(16u << 20, ' ') + "</scene>";
    EXPECT_THROW(SceneFile::build(scene, text, "huge.xml"), SceneFileError);
    EXPECT_TRUE(scene.roots().empty());
}

// pugixml alone builds each of these; the scene file and the build list are XML or nothing. The
// one reader checks as it reads: what XML refuses, and what a scene file never needs, stops the
// file at its line before anything is built.
TEST_F(SceneFileTest, TextThatIsNotWellFormedXmlIsRefused) {
    struct Case {
        std::string xml;
        int line;
        const char* fragment;
    };
    const Case cases[] = {
        {"<scene>\n<e name=\"a\"/>\n</scene>\n<scene/>", 4, "not well-formed XML: junk after document element"},
        {"<scene>\n<e name=\"a\" name=\"b\"/>\n</scene>", 2, "not well-formed XML: duplicate attribute"},
        {"<scene>\n<e name=\"a&b;\"/>\n</scene>", 2, "not well-formed XML: undefined entity"},
        {"<scene>\n<e name=\"a\"/>\n</scene>\ntext after", 4, "not well-formed XML: junk after document element"},
        {"<scene>\n<e name=\"a\">\n</scene>", 3, "not well-formed XML: mismatched tag: </scene> closes <e>"},
        {"<scene>\n<e name=\"a\">\n", 2, "not well-formed XML: no end tag for <e>"},
        {"<scene>\n<e name=\"a\x01\"/>\n</scene>", 2, "not well-formed XML: the character U+0001 is not allowed in XML"},
        {"<scene>\n<e name=\"&#0;\"/>\n</scene>", 2, "not well-formed XML: reference to invalid character number (&#0;)"},
        {"<scene>\n<!-- a -- b -->\n</scene>", 2, "not well-formed XML: '--' inside a comment"},
        {"<scene>\n<e name=\"a\"/>]]>\n</scene>", 2, "not well-formed XML: ']]>' in text"},
        {"<scene>\n<e name=\"\xE6\x97\"/>\n</scene>", 2, "not well-formed XML: invalid UTF-8"},
        {std::string("\xFF\xFE<\0s\0c\0e\0n\0e\0/\0>\0", 18), 1, "not well-formed XML: invalid UTF-8"},  // UTF-16
        {"<scene/>\n<?xml version=\"1.0\"?>", 2, "not well-formed XML: XML declaration not at the start of the document"},
        {"<!DOCTYPE scene>\n<scene/>", 1, "a DOCTYPE is not taken: scene files need none"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<scene/>", 1,
         "the encoding 'ISO-8859-1' is not taken: scene files are UTF-8"},
        {"<scene>\n<![CDATA[x]]>\n</scene>", 2, "unexpected text 'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        try {
            build(c.xml);
            ADD_FAILURE() << "built";
        } catch (const SceneFileError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        EXPECT_TRUE(scene.roots().empty());
    }
    testsupport::TempFolder folder;
    // The build list is held to the same strictness: a second root, a repeated attribute, an
    // undefined entity and text after the root are each refused.
    for (const char* list : {"<build><scene path=\"a\"/></build><build/>", "<build><scene path=\"a\" path=\"b\"/></build>",
                             "<build><scene path=\"&a;\"/></build>", "<build><scene path=\"a\"/></build>x"}) {
        // Opening the stream empties the file, so each round replaces the list before, and it is
        // closed again before the read.
        std::ofstream(folder.path() / "build.xml") << list;
        EXPECT_THROW(SceneFile::readBuildList(folder.path() / "build.xml"), SceneFileError) << list;
    }
}

// What a scene file may hold besides its elements, read as XML reads it.
TEST_F(SceneFileTest, TheDeclarationCommentsInstructionsAndReferencesAreRead) {
    // A byte order mark may precede the declaration, which still counts as standing at the start.
    // The line break is written as &#10; because XML turns a literal one inside an attribute into
    // a space.
    build("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<scene>\n<?pi x?>\n"
          "<text name=\"t\" text=\"a&#10;b &lt;&#x65E5;&gt;\"/>\n</scene>\n");
    EXPECT_EQ(find("t").getComponent<Text>()->text, "a\nb <日>");
}
