/*
 * Feeds small XML documents to AdWakuVars::fromDocument and checks the frame table it builds, the
 * table's text form, or the exception that refuses the document. The draw tests skip the XML: they
 * build a frame from bare weights and inject the number to draw through the static 枠情報::抽選の乱数.
 * That function is shared by the whole process, so the draw fixture empties it after each test.
 * The last test also covers OrderedMap, the container that holds the frames.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ads/AdWakuVars.h"
#include "ads/Secret.h"

using namespace com::zelkora::ad;

namespace {

// The document dies when this returns, so the tests also rely on the table holding nothing that
// points into it. A parse failure throws std::logic_error, which no case expects, so broken test
// XML cannot pass as a refused frame.
AdWakuVars read(const std::string& xml) {
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str())) throw std::logic_error("test document does not parse: " + xml);
    return AdWakuVars::fromDocument(doc);
}

TEST(AdFramesTest, AValidFrameKeepsEveryFieldInDocumentOrder) {
    const AdWakuVars v = read(R"(<config><conf name="adenable" value="on"/>
        <waku name="フッター" anchor="bottom" margin="12" type="banner320x50">
          <asp name="nend" rate="30"><param name="spotid" value="3172"/><param name="apikey" value="k"/></asp>
          <asp name="iron" rate="70"><param name="param" value="ft"/></asp>
        </waku></config>)");
    // The size and null checks before an index or a dereference are ASSERTs, because going on
    // after a failure would read through a bad pointer.
    ASSERT_EQ(v.枠リスト.size(), 1u);
    const 枠情報* w = v.枠リスト.find("フッター");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->枠名, "フッター");
    EXPECT_EQ(w->アンカー, "bottom");
    EXPECT_EQ(w->マージン, 12);
    EXPECT_EQ(w->広告タイプ, "banner320x50");
    ASSERT_EQ(w->asp.size(), 2u);
    EXPECT_EQ(w->asp[0].ASP名, "nend");
    EXPECT_EQ(w->asp[0].表示レート, 30);
    ASSERT_EQ(w->asp[0].パラメータリスト.size(), 2u);
    EXPECT_EQ(w->asp[0].パラメータリスト[0].パラメーター名, "spotid");
    EXPECT_EQ(w->asp[0].パラメータリスト[0].値, "3172");
    EXPECT_EQ(w->asp[0].パラメータリスト[1].パラメーター名, "apikey");
    EXPECT_EQ(w->asp[1].ASP名, "iron");
    EXPECT_EQ(w->asp[1].表示レート, 70);
    EXPECT_EQ(v.枠リスト.find("footer"), nullptr);  // names are exact; a miss is null
}

// Each document is read whole or not at all; the text form shows the table that was built.
TEST(AdFramesTest, TheWakuPartReadsOrRejectsTheWholeDocument) {
    // Format and Duplicate are told apart by exception type, so a case fails if the document is
    // refused for the wrong reason.
    enum Outcome { Ok, Format, Duplicate };
    struct Case {
        const char* what;
        std::string xml;
        Outcome outcome;
        std::string table;  // ToString of the result when Ok
    };
    // The text form is name(type/anchor/margin){, then one line per network with its name, rate
    // and parameters, then }. Each parameter is written as name=value/, so one without a name
    // gives "=v/". A network without parameters still gets its two trailing blanks, and one
    // without a name prints as []. An absent margin reads as 0, while an absent rate is a format
    // error. Frames count at any depth, which is why the "a" inside group clashes with the "a"
    // outside it.
    const std::vector<Case> cases{
        {"no frames", "<config/>", Ok, ""},
        {"absent attributes read empty, margin 0", R"(<config><waku/></config>)", Ok, "(//0){\n}\n"},
        {"empty margin is 0", R"(<config><waku name="a" margin=""/></config>)", Ok, "a(//0){\n}\n"},
        {"signed margin with blanks", R"(<config><waku name="a" margin=" -5 "/></config>)", Ok, "a(//-5){\n}\n"},
        {"margin not a number", R"(<config><waku name="a" margin="abc"/></config>)", Format, ""},
        {"margin with a fraction", R"(<config><waku name="a" margin="1.5"/></config>)", Format, ""},
        {"margin out of range", R"(<config><waku name="a" margin="99999999999"/></config>)", Format, ""},
        {"rate missing", R"(<config><waku name="a"><asp name="nend"/></waku></config>)", Format, ""},
        {"rate empty", R"(<config><waku name="a"><asp name="nend" rate=""/></waku></config>)", Format, ""},
        {"rate not a number", R"(<config><waku name="a"><asp name="nend" rate="50%"/></waku></config>)", Format, ""},
        {"bad rate in a later frame loses the earlier ones too",
         R"(<config><waku name="a"><asp name="x" rate="1"/></waku><waku name="b"><asp rate="x"/></waku></config>)",
         Format, ""},
        {"duplicate frame name", R"(<config><waku name="a"/><group><waku name="a"/></group></config>)", Duplicate, ""},
        {"names differ by case only", R"(<config><waku name="Footer"/><waku name="footer"/></config>)", Ok,
         "Footer(//0){\n}\nfooter(//0){\n}\n"},
        {"frames anywhere, networks and params below theirs, all in document order",
         R"(<config><waku name="z" type="movie" anchor="top"><asp name="nend" rate="50">)"
         R"(<param name="spotid" value="1"/><param value="v"/></asp><asp name="iron" rate="50"/></waku>)"
         R"(<group><waku name="b" type="banner300x250"><list><asp rate="100"><param name="param" value="p"/></asp></list>)"
         R"(</waku></group><waku name="a"/></config>)",
         Ok,
         "z(movie/top/0){\n  [nend](50%)  spotid=1/=v/\n  [iron](50%)  \n}\n"
         "b(banner300x250//0){\n  [](100%)  param=p/\n}\n"
         "a(//0){\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.outcome) {
            case Ok: EXPECT_EQ(read(c.xml).ToString(), c.table); break;
            case Format: EXPECT_THROW(read(c.xml), AdFrameFormatError); break;
            case Duplicate: EXPECT_THROW(read(c.xml), DuplicateKeyError); break;
        }
    }
}

// Parameter names stay readable and only the values of secret ones are cut: test-nend-key-0001
// becomes ****0001, while the spot id 3172 is printed whole.
TEST(AdFramesTest, TheTextFormMasksNetworkKeys) {
    const AdWakuVars v = read(R"(<config><waku name="ヒント動画" type="movie">
        <asp name="nend" rate="50"><param name="apikey" value="test-nend-key-0001"/><param name="spotid" value="3172"/></asp>
        <asp name="iron" rate="50"><param name="appKey" value="test-iron-key-0002"/></asp></waku></config>)");
    EXPECT_EQ(v.ToString(),
              "ヒント動画(movie//0){\n  [nend](50%)  apikey=****0001/spotid=3172/\n  [iron](50%)  appKey=****0002/\n}\n");
}

TEST(AdFramesTest, SecretsKeepOnlyTheirLastFourCharacters) {
    struct Case {
        std::string in, out;
    };
    // Characters are counted, not bytes: あいうえ is twelve bytes in UTF-8, and keeping four bytes
    // would leave え with a broken piece of う before it. An empty value stays empty instead of
    // turning into stars.
    for (const Case& c : std::vector<Case>{{"test-nend-key-abcd", "****abcd"},
                                           {"12345", "****2345"},
                                           {"1234", "****"},  // the tail would be all of it
                                           {"ab", "****"},
                                           {"", ""},
                                           {"鍵の文字列あいうえ", "****あいうえ"}}) {
        EXPECT_EQ(maskSecret(c.in), c.out) << c.in;
    }
    // The names are compared exactly, including case, so APIKEY does not count as secret.
    EXPECT_TRUE(isSecretParam("apikey"));
    EXPECT_TRUE(isSecretParam("appKey"));
    EXPECT_FALSE(isSecretParam("spotid"));
    EXPECT_FALSE(isSecretParam("APIKEY"));
    EXPECT_EQ(loggableParam("spotid", "3172"), "3172");
}

// The weighted draw over injected numbers: r picks the first entry whose range holds it.
class AdDrawTest : public ::testing::Test {
protected:
    // The function is static and would otherwise keep feeding its fixed number to whatever test
    // runs next.
    void TearDown() override { 枠情報::抽選の乱数 = {}; }
    // Networks are named n0, n1 and so on by position, so a winner's name tells which entry was
    // drawn. The braces fill the entry by position: rate, name, parameters.
    static 枠情報 frame(const std::vector<int>& rates) {
        枠情報 w;
        w.枠名 = "f";
        for (size_t i = 0; i < rates.size(); ++i) w.asp.push_back({rates[i], "n" + std::to_string(i), {}});
        return w;
    }
    // The injected function stays set after the call, until the next call replaces it or TearDown
    // clears it. A null result is turned into "none" so that the tables can compare strings.
    static std::string drawn(const 枠情報& w, int r) {
        枠情報::抽選の乱数 = [r] { return r; };
        const 広告ASP* a = w.ASP抽選();
        return a ? a->ASP名 : "none";
    }
};

TEST_F(AdDrawTest, EachNumberFallsInOneRange) {
    struct Case {
        std::vector<int> rates;
        int r;
        std::string winner;
    };
    // Ranges are laid end to end in entry order. With {30, 70}, n0 holds 0 to 29 and n1 holds 30
    // to 99. With {60}, the numbers 60 to 99 belong to nobody. In {50, 0, 50} the middle range is
    // empty, so 50 goes to n2. In {100, 10} the second range starts at 100, beyond the largest
    // number tried.
    const std::vector<Case> cases{
        {{100}, 0, "n0"},      {{100}, 99, "n0"},      {{30, 70}, 0, "n0"},   {{30, 70}, 29, "n0"},
        {{30, 70}, 30, "n1"},  {{30, 70}, 99, "n1"},   {{60}, 59, "n0"},      {{60}, 60, "none"},
        {{60}, 99, "none"},    {{}, 0, "none"},        {{0, 100}, 0, "n1"},   {{50, 0, 50}, 50, "n2"},
        {{50, 0, 50}, 49, "n0"}, {{100, 10}, 99, "n0"}, {{120, 10}, 99, "n0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("r=" + std::to_string(c.r) + " over " + std::to_string(c.rates.size()) + " entries");
        EXPECT_EQ(drawn(frame(c.rates), c.r), c.winner);
    }
}

TEST_F(AdDrawTest, OverAllHundredNumbersTheShareIsTheWeight) {
    // Weight 0 never wins, a range starting at 100 never wins, and what is left over gives none.
    const 枠情報 w = frame({30, 0, 20, 40, 10, 5});
    std::map<std::string, int> wins;
    for (int r = 0; r < 100; ++r) ++wins[drawn(w, r)];
    EXPECT_EQ(wins, (std::map<std::string, int>{{"n0", 30}, {"n2", 20}, {"n3", 40}, {"n4", 10}}));
    // The weights add up to 60, so the 40 numbers from 60 to 99 give none.
    const 枠情報 under = frame({25, 35});
    wins.clear();
    for (int r = 0; r < 100; ++r) ++wins[drawn(under, r)];
    EXPECT_EQ(wins, (std::map<std::string, int>{{"n0", 25}, {"n1", 35}, {"none", 40}}));
}

TEST_F(AdDrawTest, WithoutInjectedNumbersFullWeightsAlwaysGiveANetwork) {
    const 枠情報 w = frame({50, 50});
    // Weights of 50 and 50 cover exactly 0 to 99, so a built-in number outside that range would
    // show up as null. The draw is random here, hence the many tries.
    for (int i = 0; i < 200; ++i) ASSERT_NE(w.ASP抽選(), nullptr);
    EXPECT_EQ(frame({0}).ASP抽選(), nullptr);
}

// A server may send any number of frames: each is found by its name, they stay in document order,
// and a name given twice, even as the very last frame, still refuses the whole document.
TEST(AdFramesTest, ManyFramesKeepTheirOrderAndARepeatAnywhereRefusesThemAll) {
    // The closing tag is left off so that the same long text can be closed as it is or extended
    // with a repeated frame first.
    std::string xml = "<config>";
    for (int i = 0; i < 20000; ++i) xml += "<waku name=\"f" + std::to_string(i) + "\" margin=\"" + std::to_string(i) + "\"/>";
    const AdWakuVars v = read(xml + "</config>");
    ASSERT_EQ(v.枠リスト.size(), 20000u);
    int n = 0;
    for (const auto& [name, w] : v.枠リスト) {
        EXPECT_EQ(name, "f" + std::to_string(n));
        // Lookup and iteration have to reach the same object, not two equal copies.
        EXPECT_EQ(v.枠リスト.find(name), &w);
        // The increment belongs in the last check of the loop, as the name check above needs the
        // same n.
        EXPECT_EQ(w.マージン, n++);
    }
    EXPECT_EQ(v.枠リスト.find("f20000"), nullptr);
    // The repeat is tried against the frame just before it and against the very first one, so
    // comparing neighbours only would not be enough.
    EXPECT_THROW(read(xml + "<waku name=\"f19999\"/></config>"), DuplicateKeyError);
    EXPECT_THROW(read(xml + "<waku name=\"f0\"/></config>"), DuplicateKeyError);

    // Writing to an existing name through [] changes the value and keeps the position: b stays
    // ahead of a although it was written last. After clear, a can be added afresh, so the names
    // must be forgotten along with the values.
    OrderedMap<int> m;
    m["b"] = 1;
    m.add("a", 2);
    m["b"] = 3;
    EXPECT_EQ(m.keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(*m.find("b"), 3);
    m.clear();
    EXPECT_EQ(m.find("a"), nullptr);
    m.add("a", 4);
    EXPECT_EQ(*m.find("a"), 4);
}

}  // namespace
