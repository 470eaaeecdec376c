/*
 * Gives single lines to parseCommand and checks the kind and fields of the result, or the error
 * text when there is none. One result type serves the different commands, and the kind decides
 * which fields count: name, value with hasValue, count, seconds or one of the ad answers. Most
 * commands take the rest of the line as a name, while others split it at the first or the last
 * gap, and the tests are grouped by that. The last two cover isSkippable, which picks out script
 * lines that hold no command, and helpText. No player or engine is started.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Command.h"

using namespace rumowana;

namespace {

// An accepted line with the kind and name it must give. The name defaults to empty, so for
// commands without an argument the test also checks that nothing was put there.
struct Good {
    const char* line;
    CommandKind kind;
    std::string name = "";
};

TEST(CommandParsing, NamesAreTheRestOfTheLine) {
    // Only the ends are trimmed, of spaces, tabs and a carriage return; spaces inside a name stay.
    // So "  tap\tstart  " gives start, and "tap 透明_door 01" gives the name "透明_door 01".
    const Good cases[] = {
        {"screen", CommandKind::Screen},
        {"tap 透明_door 01", CommandKind::Tap, "透明_door 01"},
        {"  tap\tstart  ", CommandKind::Tap, "start"},
        {"select key", CommandKind::Select, "key"},
        {"press 透明_btn_input_01", CommandKind::Press, "透明_btn_input_01"},
        {"page action=borvuad_close", CommandKind::Page, "action=borvuad_close"},
        {"screenshot out dir/shot.png", CommandKind::Screenshot, "out dir/shot.png"},
        {"background", CommandKind::Background},
        {"foreground\r", CommandKind::Foreground},
        {"help", CommandKind::Help},
        {"quit", CommandKind::Quit},
        {"open select", CommandKind::Open, "select"},
        {"move  MyGameAsset/Scene/ui ", CommandKind::Move, "MyGameAsset/Scene/ui"},
        {"restart", CommandKind::Restart},
        {"start st0", CommandKind::Start, "st0"},
    };
    for (const Good& g : cases) {
        SCOPED_TRACE(g.line);
        std::string error;
        auto c = parseCommand(g.line, error);
        // A refused line ends the whole test here, so the checks below do not look into an empty
        // result; the trace above names the line.
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->kind, g.kind);
        EXPECT_EQ(c->name, g.name);
    }
}

TEST(CommandParsing, NumbersAndAnswers) {
    std::string error;
    {
        // The step stays text: the room's story says what it means.
        auto c = parseCommand("start  st0  itm_wrench ", error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->name, "st0");
        EXPECT_EQ(c->value, "itm_wrench");
        // hasValue tells a step that was given from one left out, so the reader need not judge by
        // an empty text. The second line, without a step, is still accepted.
        EXPECT_TRUE(c->hasValue);
        c = parseCommand("start skeleton", error);
        ASSERT_TRUE(c) << error;
        EXPECT_FALSE(c->hasValue);
        EXPECT_EQ(c->value, "");
    }
    // Seconds may have a fraction but frames may not: "frames 2.5" is among the refused lines
    // below.
    auto w = parseCommand("wait 1.5", error);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->kind, CommandKind::Wait);
    EXPECT_DOUBLE_EQ(w->seconds, 1.5);
    auto f = parseCommand("frames 12", error);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->count, 12);
    // "ad none" is an answer of its own; an ad command with an unknown word is an error.
    const std::pair<const char*, AdAnswer> answers[] = {
        {"ad complete", AdAnswer::Complete}, {"ad skip", AdAnswer::Skip}, {"ad error", AdAnswer::Error}, {"ad none", AdAnswer::None}};
    for (auto& [line, want] : answers) {
        auto a = parseCommand(line, error);
        ASSERT_TRUE(a) << line;
        EXPECT_EQ(a->ad, want) << line;
    }
}

TEST(CommandParsing, ExpectationsSplitKeyAndValueOnlyForStateAndPref) {
    std::string error;
    // The key ends at the first space and the value is all that follows, so a value can hold
    // spaces but a key cannot.
    auto s = parseCommand("expect state 最終クリア two words", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->expect, ExpectKind::State);
    EXPECT_EQ(s->name, "最終クリア");
    EXPECT_EQ(s->value, "two words");
    EXPECT_TRUE(s->hasValue);

    // A key without a value is accepted here, with hasValue false. The set command is stricter and
    // refuses such a line.
    auto absent = parseCommand("expect pref adenable", error);
    ASSERT_TRUE(absent) << error;
    EXPECT_EQ(absent->expect, ExpectKind::Pref);
    EXPECT_FALSE(absent->hasValue);

    // View does not split: the 1 belongs to the name and is not taken as a value.
    auto v = parseCommand("expect view 壁 1", error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->expect, ExpectKind::View);
    EXPECT_EQ(v->name, "壁 1");

    auto log = parseCommand("expect log-contains GAMEENV失敗 = x", error);
    ASSERT_TRUE(log) << error;
    EXPECT_EQ(log->expect, ExpectKind::LogContains);
    EXPECT_EQ(log->name, "GAMEENV失敗 = x");

    // The count comes first and is taken off before the rest becomes the path.
    auto r = parseCommand("expect reports 2 /tollen/i.php", error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->expect, ExpectKind::Reports);
    EXPECT_EQ(r->count, 2);
    EXPECT_EQ(r->name, "/tollen/i.php");
}

TEST(CommandParsing, SetTakesAStoreAKeyAndTheRestAsValue) {
    struct Case {
        const char* line;
        CommandKind kind;
        const char* key;
        const char* value;
    };
    // Split like "expect state": in the last row the key is 場所 and the value "PC室 の 奥", inner
    // spaces included. The double space after the key and the one at the end of the pref row are
    // dropped.
    const Case cases[] = {
        {"set state 最終クリア 3", CommandKind::SetState, "最終クリア", "3"},
        {"set pref 広告報酬発生  yes ", CommandKind::SetPref, "広告報酬発生", "yes"},
        {"set state 場所 PC室 の 奥", CommandKind::SetState, "場所", "PC室 の 奥"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        std::string error;
        auto c = parseCommand(k.line, error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->kind, k.kind);
        EXPECT_EQ(c->name, k.key);
        EXPECT_EQ(c->value, k.value);
    }
}

TEST(CommandParsing, CountedExpectationsAndPictures) {
    std::string error;
    // Only the word after "logs" is read as a number; the text behind it keeps its inner space.
    auto logs = parseCommand("expect logs 1 ローディングに失敗した。 アプリ", error);
    ASSERT_TRUE(logs) << error;
    EXPECT_EQ(logs->expect, ExpectKind::Logs);
    EXPECT_EQ(logs->count, 1);
    EXPECT_EQ(logs->name, "ローディングに失敗した。 アプリ");

    // Zero is a valid count, which lets a script state that no ad of a kind was shown.
    const std::pair<const char*, AdKind> kinds[] = {{"expect ads-shown 0 interstitial", AdKind::Interstitial},
                                                    {"expect ads-shown 2 video", AdKind::Video},
                                                    {"expect ads-shown 1 incentive", AdKind::Incentive}};
    for (auto& [line, kind] : kinds) {
        auto a = parseCommand(line, error);
        ASSERT_TRUE(a) << line << ": " << error;
        EXPECT_EQ(a->expect, ExpectKind::AdsShown);
        EXPECT_EQ(a->adKind, kind) << line;
    }

    // The picture is the last word; the object's name may hold spaces.
    auto p = parseCommand("expect picture 透明_door 01  Images/Stage/ui/btn_hint_1", error);
    // Here the split is at the last gap, not the first as for state, and both spaces of that gap
    // are dropped. It follows that a picture's path cannot hold a space.
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->expect, ExpectKind::Picture);
    EXPECT_EQ(p->name, "透明_door 01");
    EXPECT_EQ(p->value, "Images/Stage/ui/btn_hint_1");

    for (auto [line, kind] : {std::pair{"expect untappable st5", ExpectKind::Untappable},
                              std::pair{"expect shown st3clear", ExpectKind::Shown},
                              std::pair{"expect no-text 再生が", ExpectKind::NoText}}) {
        auto c = parseCommand(line, error);
        ASSERT_TRUE(c) << line;
        EXPECT_EQ(c->expect, kind) << line;
    }
}

TEST(CommandParsing, BadLinesSayWhy) {
    // The rows for wait share one message for a missing, negative or malformed number. Common
    // number readers such as strtod accept nan and 1e9, so a successful conversion alone is not
    // enough to let a line pass. For reports the count is checked before the path, so a wrong
    // count is what gets named.
    const std::pair<const char*, const char*> cases[] = {
        {"jump", "unknown command 'jump'"},
        {"tap", "tap needs a NAME"},
        {"tap   ", "tap needs a NAME"},
        {"screen now", "screen takes no argument"},
        {"wait", "wait needs SECONDS"},
        {"wait -1", "wait needs SECONDS"},
        {"wait 1s", "wait needs SECONDS"},
        {"wait nan", "wait needs SECONDS"},
        {"wait 1e9", "wait needs SECONDS"},
        {"frames 2.5", "frames needs a whole N"},
        {"frames -3", "frames needs a whole N"},
        {"ad maybe", "ad needs complete, skip, error or none"},
        {"expect", "expect what?"},
        {"expect colour red", "unknown expectation 'colour'"},
        {"expect view", "expect view needs a NAME"},
        {"expect state", "expect state needs a KEY"},
        {"expect reports x /tollen/i.php", "expect reports needs a count"},
        {"expect reports 1", "expect reports needs a PATH"},
        {"expect logs GAMEENV失敗", "expect logs needs a count and a TEXT"},
        {"expect ads-shown 1", "expect ads-shown needs a KIND"},
        {"expect ads-shown 1 banner", "expect ads-shown needs interstitial, video or incentive, not 'banner'"},
        {"expect picture ヒントボタン", "expect picture needs a NAME and a PICTURE"},
        {"set", "set needs state, pref or story"},
        {"set colour red 1", "set needs state, pref or story"},
        {"set state 最終クリア", "set state needs a KEY and a VALUE"},
        {"set pref", "set pref needs a KEY and a VALUE"},
        {"open", "open needs a SCENE"},
        {"move", "move needs a SCENE"},
        {"restart now", "restart takes no argument"},
        {"start", "start needs a ROOM"},
    };
    for (auto& [line, why] : cases) {
        SCOPED_TRACE(line);
        std::string error;
        EXPECT_FALSE(parseCommand(line, error));
        // The expected text may be a part of the message, so the parser is free to say more around
        // it.
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

TEST(CommandParsing, ScriptsSkipBlankLinesAndComments) {
    // The lone carriage return is what a blank line with a Windows ending leaves after it is read.
    for (const char* line : {"", "   ", "\r", "# a note", "   # indented note"}) EXPECT_TRUE(isSkippable(line)) << line;
    // A # starts a note only as the first character after any indent; in "tap #1" it belongs to
    // the name.
    for (const char* line : {"tap #1", "screen"}) EXPECT_FALSE(isSkippable(line)) << line;
}

TEST(CommandParsing, HelpNamesEveryCommandAndExpectation) {
    const std::string help = helpText();
    // This list is kept by hand, so a new command needs an entry here as well as in the help.
    // Words in capitals are placeholders and must stand in the help exactly as written, like the
    // brackets around an optional STEP.
    for (const char* word : {"screen", "tap NAME", "select ITEM", "wait SECONDS", "frames N", "background", "foreground",
                             "ad complete|skip|error|none", "page MESSAGE", "expect scene", "expect view", "expect closeup",
                             "expect front", "expect item", "expect no-item", "expect selected", "expect tappable",
                             "expect hidden", "expect text", "expect state", "expect pref", "expect log TEXT",
                             "expect log-contains", "expect no-log-contains", "expect report PATH", "expect reports N",
                             "screenshot FILE", "help", "quit", "expect untappable", "expect shown",
                             "expect picture NAME PICTURE", "expect no-text", "expect logs N", "expect ads-shown N",
                             "restart", "set state KEY VALUE", "set pref KEY VALUE", "open SCENE", "move SCENE", "start ROOM [STEP]"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
