/*
 * Puts into words what a command changed on the screen, and holds the helpers for captions, name
 * lists and button roles. A CommandWatch is made before a command runs: it keeps a glance at the
 * screen and listens for pictures being shown or hidden, and told() takes a second glance
 * afterwards and writes a line for each difference. The listener is a single process-wide hook, so
 * the newest watch has it and an older one hears nothing more. The other functions sort names by
 * the numbers in them, describe the shell's buttons and tell which stage buttons are locked or
 * lead to no built stage.
 */
#include "app/Changes.h"

#include <algorithm>
#include <map>
#include <regex>

#include "app/Player.h"
#include "framework/items/ItemBox.h"
#include "framework/scene/SceneObject.h"
#include "framework/view/GameView.h"
#include "platform/Element.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "shell/title/select.h"

namespace rumowana {

using com::zelkora::adv::SceneObject;

// Looks at direct children only and takes the first text that is not empty, or gives "" when there
// is none. Line breaks become spaces, because reports are read line by line.
std::string captionOf(const platform::Element& e) {
    for (const auto& child : e.children())
        if (auto* t = child->getComponent<platform::Text>(); t && !t->text.empty()) {
            std::string line;
            for (char c : t->text) line += c == '\n' ? ' ' : c;
            return line;
        }
    return "";
}

std::string joined(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    // The separator goes in only once there is something before it, so an empty first part leaves
    // none: "" and "a" give "a".
    for (auto& p : parts) out += (out.empty() ? "" : sep) + p;
    return out;
}

// One entry for each filled cell, in cell order. An item held twice is listed twice, which told()
// needs to notice that one of them was spent.
std::vector<std::string> heldItems(const com::zelkora::adv::ui::ItemBox& box) {
    std::vector<std::string> out;
    for (auto& h : box.boxCells)
        if (auto* cell = h.get(); cell && !cell->空()) out.push_back(cell->アイテム名);
    return out;
}

namespace {

// Compares by presence alone: a name found in both lists is dropped however often it occurs. That
// suits close-ups; items need surplus().
std::vector<std::string> without(const std::vector<std::string>& all, const std::vector<std::string>& less) {
    std::vector<std::string> out;
    for (auto& a : all)
        if (std::find(less.begin(), less.end(), a) == less.end()) out.push_back(a);
    return out;
}

// Each name as often as the first list holds it more than the second (items may come twice).
std::vector<std::string> surplus(const std::vector<std::string>& more, std::vector<std::string> fewer) {
    // The second list is a copy that gets used up: "key", "key" against one "key" strikes out the
    // first match and leaves one key over.
    std::vector<std::string> out;
    for (auto& m : more) {
        auto it = std::find(fewer.begin(), fewer.end(), m);
        if (it == fewer.end()) out.push_back(m);
        else fewer.erase(it);
    }
    return out;
}

std::string orNone(const std::string& s) { return s.empty() ? "none" : s; }

// Only pictures and texts: zones and buttons show what can be tapped, views what the close-ups tell.
bool isPicture(const platform::Element& e) {
    return (e.getComponent<platform::Image>() || e.getComponent<platform::Text>()) && !e.getComponent<platform::Button>() &&
           !e.getComponent<com::zelkora::adv::GameView>();
}

// What a shown picture says: its caption, or a text's own words.
std::string wordsOf(const platform::Element& e) {
    // An element's own text counts even when it is empty; the children are asked only when it has
    // no text component.
    if (auto* t = e.getComponent<platform::Text>()) {
        std::string line;
        for (char c : t->text) line += c == '\n' ? ' ' : c;
        return line;
    }
    return captionOf(e);
}

// Remembers which watch has the hook, so that an older watch ending late does not remove a newer
// one's.
CommandWatch* g_watching = nullptr;

}  // namespace


// The kinds whose effects are told. A new kind falls to the default and stays untold until it is
// added here.
bool CommandWatch::tells(CommandKind kind) {
    switch (kind) {
        case CommandKind::Tap:
        case CommandKind::Press:
        case CommandKind::Select:
        case CommandKind::Wait:
        case CommandKind::Frames:
        case CommandKind::Background:
        case CommandKind::Foreground:
        case CommandKind::Ad:
        case CommandKind::Page:
        case CommandKind::Open:
        case CommandKind::Move:
        case CommandKind::Start: return true;
        default: return false;
    }
}

// Has to be made before the command runs: the glance and the instance id taken here are what all
// later changes are measured against.
CommandWatch::CommandWatch(const Player& player, const Command& command)
    : player_(player), command_(command), before_(player.lastGlance()), newerThan_(platform::nextInstanceId()) {
    const bool tapped = command.kind == CommandKind::Tap || command.kind == CommandKind::Press;
    // Only a tap may need what could be tapped before it; the tap's own hit test shares the look.
    if (tapped) player.lookAt(before_);
    // Asked now, while the stage select is still shown; after the tap it may be gone.
    unbuilt_ = tapped && unbuiltStage(player.engine(), command.name);
    g_watching = this;
    SceneObject::表示の変化 = [this](SceneObject& so, bool shown) {
        const platform::Element& e = so.element();
        // Elements made during the command have higher ids than the one taken at the start.
        // Leaving them out keeps the pictures that come with a new scene from being listed one by
        // one.
        if (e.instanceId() > newerThan_ || !isPicture(e)) return;
        // The words are read at the moment of showing, since the text may change again before the
        // report is written.
        pictures_.push_back({e.name(), shown, shown ? wordsOf(e) : ""});
    };
}

CommandWatch::~CommandWatch() {
    if (g_watching != this) return;
    g_watching = nullptr;
    SceneObject::表示の変化 = {};
}

std::string pictureLines(const std::vector<PictureChange>& changes) {
    std::string out;
    // The inner loop moves i past a run of changes in the same direction. Shown A, shown B, hidden
    // C gives one line for A and B and one for C; a picture shown and then hidden appears in both
    // lines, in that order.
    for (size_t i = 0; i < changes.size();) {
        const bool shown = changes[i].shown;
        std::vector<std::string> names;
        for (; i < changes.size() && changes[i].shown == shown; ++i)
            names.push_back(changes[i].caption.empty() ? changes[i].name : changes[i].name + " (" + changes[i].caption + ")");
        out += (shown ? "shown: " : "hidden: ") + joined(names) + "\n";
    }
    return out;
}

std::string CommandWatch::told(const Outcome& outcome, bool heard) const {
    if (!outcome.ok) return "";
    // What can be tapped is left out at first; lookAt() adds it below only where a line depends on
    // it.
    Glance after = player_.glanceWithoutTaps();
    std::string out;
    if (after.scenes != before_.scenes) out += "scenes: now " + orNone(after.scenes) + "\n";
    if (after.view != before_.view) out += "view: moved to " + orNone(after.view) + "\n";
    const auto closed = without(before_.closeUps, after.closeUps), opened = without(after.closeUps, before_.closeUps);
    if (!closed.empty()) out += "closeups: closed " + joined(closed) + "\n";
    if (!opened.empty()) {
        player_.lookAt(after);
        // Bare asks whether the close-up now on show is among those just opened. The caption asks
        // for more: it is written behind the last name, so the last one opened must be the one on
        // show.
        const bool bare = !after.closeUpHasTaps &&
                          std::find(opened.begin(), opened.end(), after.closeUpShown) != opened.end();
        const bool captioned = !after.closeUpCaption.empty() && opened.back() == after.closeUpShown;
        out += "closeups: opened " + joined(opened) + (captioned ? ": " + after.closeUpCaption : "") +
               (bare ? " (nothing to tap here)" : "") + "\n";
    }
    // A change straight from one front to another tells only the opening.
    if (after.front != before_.front)
        out += after.front.empty() ? "front: closed " + before_.front + "\n" : "front: opened " + after.front + "\n";
    // Compared both ways: from "key", "key" to "key", "coin" the coin is gained and one key is
    // spent.
    const auto gained = surplus(after.items, before_.items), spent = surplus(before_.items, after.items);
    if (!gained.empty()) out += "items: gained " + joined(gained) + "\n";
    if (!spent.empty()) out += "items: spent " + joined(spent) + "\n";
    if (after.selected != before_.selected) out += "selected: " + orNone(after.selected) + "\n";
    if (after.hint != before_.hint) out += "hint: " + orNone(before_.hint) + " -> " + orNone(after.hint) + "\n";
    out += pictureLines(pictures_);

    const bool tapped = command_.kind == CommandKind::Tap || command_.kind == CommandKind::Press;
    // The taps are compared last, and only when nothing else was found: a tap that merely changed
    // what can be tapped did have an effect. A true heard rules the line out as well.
    if (tapped && out.empty() && !heard) player_.lookAt(after);
    if (tapped && out.empty() && !heard && after.tappable == before_.tappable) {
        out += before_.selected.empty() ? "nothing happened\n"
                                        : "nothing happened: the selected item " + before_.selected + " did not fit\n";
    }
    // Comes after the test for an empty report, so the player can get both "nothing happened" and
    // this reason.
    if (unbuilt_) out += "stage " + command_.name + " is not built: the select cannot open it\n";
    // Told after each successful command for as long as an ad awaits, not just after the one that
    // showed it.
    const std::string waiting = player_.ads().awaitingWhat();
    if (!waiting.empty()) {
        out += waiting.find("web") != std::string::npos
                   ? "answer it with: page MESSAGE (page action=borvuad_clicked, page action=borvuad_close), or ad complete|skip|error\n"
                   : "answer it with: ad complete|skip|error\n";
    }
    return out;
}

// ---------------------------------------------------------------- reading order

bool readingLess(const std::string& a, const std::string& b) {
    // Walks both names in step. Where both stand at a digit the whole runs are compared as
    // numbers, otherwise single bytes: "st2" comes before "st10", although "1" sorts before "2" as
    // text.
    size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei])) ++ei;
            while (ej < b.size() && digit(b[ej])) ++ej;
            // By value: without leading zeros the longer run is the larger number.
            std::string_view x(a.data() + i, ei - i), y(b.data() + j, ej - j);
            while (x.size() > 1 && x.front() == '0') x.remove_prefix(1);
            while (y.size() > 1 && y.front() == '0') y.remove_prefix(1);
            // The digits are never converted, so a run of any length is handled without overflow:
            // 9 and 10 are settled by length, 12 and 15 by their characters.
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = ei, j = ej;
            continue;
        }
        // Compared as unsigned, so the bytes of Japanese names sort after ASCII whether or not
        // char is signed here.
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i, ++j;
    }
    // One name has ended, and the one with less left comes first: "st1" before "st1a". With
    // nothing left on either side neither is less, as sorting requires; "st01" and "st1" tie this
    // way.
    return a.size() - i < b.size() - j;
}

std::vector<std::string> inReadingOrder(std::vector<std::string> names) {
    // Names that differ only in their numbers form a family: digits become "#" and a run of them
    // shrinks to one, so "st1" and "st10" both give "st#".
    auto family = [](const std::string& n) {
        std::string out;
        for (char c : n) out += (c >= '0' && c <= '9') ? '#' : c;
        out.erase(std::unique(out.begin(), out.end(), [](char x, char y) { return x == '#' && y == '#'; }), out.end());
        return out;
    };
    std::map<std::string, std::vector<size_t>> places;
    for (size_t i = 0; i < names.size(); ++i) places[family(names[i])].push_back(i);
    // Each family is sorted within the places it already holds, so the order among families stays:
    // "st10", "door", "st2" becomes "st2", "door", "st10".
    for (auto& [key, at] : places) {
        std::vector<std::string> members;
        for (size_t i : at) members.push_back(names[i]);
        std::stable_sort(members.begin(), members.end(), readingLess);
        for (size_t k = 0; k < at.size(); ++k) names[at[k]] = members[k];
    }
    return names;
}

// ---------------------------------------------------------------- the shell's buttons

namespace {

struct Role {
    const char* name;  // a whole name, or a prefix ending in "*"
    const char* role;
};
// The first match wins, so a prefix entry must stand after any fuller name it would also cover. An
// entry without a star matches the whole name only: "ヒントボタン" does not take "ヒントボタン2".
constexpr Role kRoles[] = {
    {"HELPTESTボタン", "the hint screen"},
    {"HELPボタン", "the menu"},
    {"DEBUGボタン", "debug: the saved flags"},
    {"閉じるボタン", "close the close-up"},
    {"閉じるボタンinヒント", "close the hint screen"},
    {"閉じるボタンinメニュー", "close the menu"},
    {"ヒントボタン", "hint 1 (a rewarded ad unlocks it)"},
    {"ヒントボタン2", "hint 2 (a rewarded ad unlocks it)"},
    {"ヒントボタン3", "hint 3, the answer (a rewarded ad unlocks it)"},
    {"アイテム右ボタン", "the next page of items"},
    {"アイテム左ボタン", "the previous page of items"},
    {"アイテムセル*", "an item cell (select ITEM)"},
    {"ホームボタン*", "home: the title"},
    {"リトライ", "retry this stage"},
    {"リトライ_2", "retry from stage 1"},
    {"selectin*", "the stage select"},
    {"Nextinジョイント", "the next stage"},
    {"ジョイント表示", "on to the next quiz"},
    {"バグ報告ボタン*", "report a bug (mail)"},
    {"レビュー*", "review the game"},
    {"セリフ送りボタン", "the next line of the dialogue"},
    {"セリフ閉じるボタン", "close the dialogue"},
};

bool matches(const Role& r, const std::string& name) {
    const std::string_view form(r.name);
    // The star itself is cut off, and nothing need follow the prefix: "selectin*" also matches
    // "selectin".
    if (form.ends_with("*")) return name.starts_with(form.substr(0, form.size() - 1));
    return name == form;
}

}  // namespace

std::string shellButtonRole(const std::string& name) {
    for (const Role& r : kRoles)
        if (matches(r, name)) return r.role;
    return "";
}

std::string shellButtonsLine(const std::vector<std::string>& tappable) {
    // Keeps the order given and passes over names without a role. Item cells have one but are left
    // out. When no name remains there is no line at all, not an empty heading.
    std::vector<std::string> parts;
    for (const std::string& n : tappable)
        if (const std::string role = shellButtonRole(n); !role.empty() && !n.starts_with("アイテムセル")) parts.push_back(n + ": " + role);
    return parts.empty() ? "" : "buttons: " + joined(parts) + "\n";
}

// Written from the same table as the roles, so a new entry shows up here by itself; prefixes keep
// their star.
std::string shellButtonsHelp() {
    std::string out = "Buttons of the shell (screen names those that can be tapped, with their roles):\n";
    for (const Role& r : kRoles) out += std::string("  ") + r.name + ": " + r.role + "\n";
    return out;
}

// ---------------------------------------------------------------- the stage select

namespace {

// The stage number of a stage button of a shown select, and the select.
struct StageButton {
    // The word class is needed to pick the type, as the C library has a function of the same name.
    const class select* screen = nullptr;
    int stage = 0;
};
std::optional<StageButton> stageButton(const platform::Engine& engine, const std::string& name) {
    // The whole name must match, so "st12a" is no stage button. Three digits at most also mean
    // that stoi below can neither fail nor overflow. Static, so the pattern is built once.
    static const std::regex form("st([0-9]{1,3})");
    std::smatch m;
    if (!std::regex_match(name, m, form)) return std::nullopt;
    StageButton b;
    engine.forEachElement([&](platform::Element& e) {
        if (!b.screen) b.screen = e.getComponent<class select>();
    });
    if (!b.screen) return std::nullopt;
    bool found = false;
    engine.forEachElement([&](platform::Element& e) {
        // The button has to be in the select's own scene, because another loaded scene may have an
        // element of the same name.
        found = found || (e.name() == name && e.scene() == b.screen->element().scene() && e.getComponent<platform::Button>());
    });
    if (!found) return std::nullopt;
    b.stage = std::stoi(m[1]);
    return b;
}

}  // namespace

std::optional<std::string> lockedStage(const platform::Engine& engine, const std::string& name) {
    const auto b = stageButton(engine, name);
    // A stage is open once the one before it is cleared. With 最終クリア() at 4, stage 5 gives 4 <= 4
    // and is open, while stage 6 gives 5 and is locked. A name that is no stage button gives
    // nullopt too.
    if (!b || b->stage - 1 <= b->screen->最終クリア()) return std::nullopt;
    return "opens after stage " + std::to_string(b->stage - 1) + " is cleared";
}

bool unbuiltStage(const platform::Engine& engine, const std::string& name) {
    // A stage's entry is looked up under the name of its button: "st7" is unbuilt when the engine
    // finds no entry "st7". Any name that is not a button of a shown select gives false.
    return stageButton(engine, name) && !engine.findEntry(name);
}

}  // namespace rumowana
