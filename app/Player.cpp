/*
 * Drives the game from text commands and tells what a player would see and hear. run() wraps
 * perform(): it notes the state before, carries out the command, then collects the sounds and
 * changes. Commands that start something go through settle(), which steps frames until the game is
 * quiet or a cap of game time is reached. expect() looks without running a frame and answers with
 * the actual state when it fails. runScript() stops at the first failure, while runInteractive()
 * prints it and goes on; both swap in a new Player when a restart succeeds.
 */
#include "app/Player.h"

#include <algorithm>
#include <chrono>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/ScriptErrors.h"
#include "framework/env/GameEnv.h"
#include "framework/items/ItemBox.h"
#include "framework/state/GameStat.h"
#include "framework/view/GameViews.h"
#include "framework/view/GameViewsForFront.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/ScreenCapture.h"
#include "platform/WebView.h"
#include "stages/Rooms.h"
#include "stages/template/StageScript.h"
#include "tools/house_server/HouseServer.h"

namespace rumowana {

using com::zelkora::adv::GameStat;
using com::zelkora::adv::GameView;
using com::zelkora::adv::GameViews;
using com::zelkora::adv::GameViewsForFront;
using com::zelkora::adv::ui::ItemBox;
using com::zelkora::adv::ui::ItemBoxCell;
using platform::Element;

namespace {

// componentOn() finds each manager by the name of its element, so these strings must match the
// names used in the scenes. Three of them also appear in failure messages.
constexpr const char* kWallViews = "Views";
constexpr const char* kCloseUps = "UpViews";
constexpr const char* kFrontViews = "UIViews";
constexpr const char* kItemBox = "アイテムボックス";
constexpr const char* kItemPrefix = "z_itm_";

Outcome failed(std::string why) { return {false, std::move(why), false}; }

std::string orNone(const std::string& s) { return s.empty() ? "(none)" : s; }

// The player looks up the same few managers many times between two changes of the tree; what it
// found stands until the next change.
struct Found {
    const platform::Engine* engine = nullptr;
    uint64_t tree = UINT64_MAX;
    std::vector<std::pair<std::string, Element*>> named;
    // The outer optional tells "not looked up yet" from "looked up, and there is none", which is a
    // null pointer inside.
    std::optional<const stagekit::StageScript*> stage;
};

// One cache for the whole process, tied to one engine and one tree generation. When either differs
// the whole cache is replaced, so the element pointers in it are not used after the tree has
// changed.
Found& found(const platform::Engine& engine) {
    static Found f;
    if (f.engine != &engine || f.tree != platform::treeGeneration()) f = Found{&engine, platform::treeGeneration(), {}, {}};
    return f;
}

Element* activeNamed(const platform::Engine& engine, const std::string& name) {
    Found& f = found(engine);
    for (auto& [n, e] : f.named)
        if (n == name) return e;
    // A null result is kept too: a manager that is missing is searched for once per tree
    // generation, not at every question.
    Element* e = engine.findActive(name);
    f.named.emplace_back(name, e);
    return e;
}

// Null both when no active element has the name and when the element lacks the component, so
// callers need a single test.
template <class T>
T* componentOn(const platform::Engine& engine, const std::string& name) {
    Element* e = activeNamed(engine, name);
    return e ? e->getComponent<T>() : nullptr;
}

// Item names as the box holds them ("z_itm_key"), or as the player says them ("key").
bool sameItem(const std::string& held, const std::string& said) {
    // The prefix is put before the said name only: "key" matches a held "z_itm_key", but saying
    // "z_itm_key" does not match a held "key".
    return held == said || held == kItemPrefix + said;
}

// The centre decides. An element half outside still counts as long as its centre is inside, and
// one without a placement does not count.
bool onCanvas(const Element& e) {
    auto place = platform::placementOf(e);
    return place && place->canvas->rect().contains(place->rect.center());
}

// A text as `screen` prints it: on its name's line when it is one line, else each line indented
// under the name.
std::string textLines(const std::string& name, const std::string& text) {
    // Starts with one line, so a text without a line break ends up with exactly one and takes the
    // short form. "a\nb" becomes the name line followed by "  a" and "  b".
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else if (c != '\r') lines.back() += c;
    }
    if (lines.size() == 1) return "text " + name + ": " + lines.front() + "\n";
    std::string out = "text " + name + ":\n";
    for (auto& l : lines) out += "  " + l + "\n";
    return out;
}

std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c != '\r') out += c;
    }
    return out;
}

// The texts shown now: drawn, not empty, inside the canvas.
std::vector<std::pair<std::string, std::string>> shownTexts(const platform::Engine& engine) {
    std::vector<std::pair<std::string, std::string>> out;
    engine.forEachElement([&](Element& e) {
        for (auto* t : e.getComponents<platform::Text>())
            if (t->drawn() && !t->text.empty() && onCanvas(e)) out.emplace_back(e.name(), t->text);
    });
    return out;
}

// The manager that shows a view panel, or null.
GameViews* managerOf(const Element& panel, const GameView& view) {
    // A view that names its manager is looked up by that name; otherwise the manager is expected
    // on the panel's parent.
    if (!view.管理Views名.empty()) return GameViews::Find(view.管理Views名);
    return panel.parent() ? panel.parent()->getComponent<GameViews>() : nullptr;
}

// Null for a name the map does not hold and also for an entry whose view is gone, so callers can
// pass a current view name without checking it first.
Element* panelOf(const GameViews& views, const std::string& name) {
    auto it = views.views.find(name);
    GameView* v = it == views.views.end() ? nullptr : it->second.get();
    return v ? &v->element() : nullptr;
}

// The close-up on screen: the one shown, stacked or not; "" for none.
std::string shownCloseUp(const GameViewsForFront& u) {
    // The current view's name comes first, because a close-up shown outright may not be on the
    // stack. The top of the stack serves only when that name is empty.
    if (!u.現在のview名.empty()) return u.現在のview名;
    return u.views.empty() ? "" : u.views.back();
}

// The pictures a panel shows now, by name, in draw order: drawn images with some colour whose
// centre lies on the canvas (a hidden panel lies off it).
std::vector<std::string> picturesOn(const platform::Engine& engine, const Element& panel) {
    std::vector<std::string> out;
    for (auto& d : engine.drawOrder()) {
        if (!dynamic_cast<const platform::Image*>(d.graphic) || !(d.graphic->color.a > 0)) continue;
        if (!d.graphic->element().isDescendantOf(panel) || !d.canvas->rect().contains(d.rect.center())) continue;
        out.push_back(d.graphic->element().name());
    }
    return out;
}

const stagekit::StageScript* stageScriptOf(const platform::Engine& engine) {
    Found& f = found(engine);
    if (f.stage) return *f.stage;
    // One room on screen is the rule: then it is the one whose element is shown.
    const stagekit::StageScript* only = nullptr;
    // Counts the attached scripts whose element is active and not about to be destroyed. `only`
    // ends as the last one met, which is harmless because it is used only for a count of 0 or 1.
    int shown = 0;
    for (auto* s : stagekit::StageScript::existing())
        if (s->attached() && s->element().activeInHierarchy() && !s->element().destroyPending()) only = s, ++shown;
    // With none shown, null is the answer and is cached like a real one.
    if (shown <= 1) return *(f.stage = only);
    const stagekit::StageScript* script = nullptr;
    // With several shown, the first one met in the engine's element order is taken.
    engine.forEachElement([&](Element& e) {
        if (!script) script = e.getComponent<stagekit::StageScript>();
    });
    f.stage = script;
    return script;
}

std::string loadedSceneNames(const platform::Engine& engine) {
    std::vector<std::string> names;
    // The survivor scene is left out of the list. The const_cast is there because survivorScene()
    // is compared by address here, on an engine that came in as const.
    for (auto* s : engine.loadedScenes())
        if (s != &const_cast<platform::Engine&>(engine).survivorScene()) names.push_back(s->path().empty() ? s->name() : s->path());
    return joined(names);
}

bool reportMatches(const tools::HouseReport& r, const std::string& what) {
    // A "?" in the wanted text means the whole report line is compared; without one only the path
    // is, so a report matches whatever else its line holds.
    return what.find('?') != std::string::npos ? r.line() == what : r.path == what;
}

// A value that no store can hold stands for "absent".
const std::string kAbsent("\0absent", 7);

}  // namespace

Player::Player(platform::Engine& engine) : engine_(engine), ads_(engine) {
    // The hook captures a copy of the flag's pointer, not `this`. quiet() reads the flag and
    // clears it again.
    engine_.onSceneLoaded.push_back([flag = sceneLoaded_](platform::Scene&) { *flag = true; });
}

Player::~Player() = default;

// One step of the game and everything that must follow it. Code here that lets game time pass goes
// through this method, so ads are observed after each step.
void Player::frame() {
    engine_.step();
    ads_.observe();
    // Requests answer in real time: give them up to a frame's time before the clock moves on.
    if (platform::HttpRequest::inFlight() > 0) {
        // The wait is in real time and at most one frame long: with a delta of 0.02 s it sleeps in
        // steps of 1 ms for about 20 ms, then lets the game go on even if the request is still
        // open.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(engine_.deltaTime());
        while (platform::HttpRequest::inFlight() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Not a pure question: asking clears the scene-loaded flag. A load since the last check therefore
// makes one check fail, and the next one can succeed once the frame between them has run.
bool Player::quiet(uint64_t since) {
    const bool loaded = *sceneLoaded_;
    *sceneLoaded_ = false;  // a new scene's first-frame hooks run in the frame after its load
    if (loaded || engine_.hasPendingSceneOps() || platform::HttpRequest::inFlight() > 0 || ads_.eventsPending())
        return false;
    // While an ad waits for its answer, a sequence that waits on a condition may be waiting for
    // that very answer, which no frame will bring. Such sequences are passed over then; at other
    // times they count as running.
    const bool awaiting = ads_.awaiting();
    for (auto& r : engine_.runningSequencesSince(since))
        if (!(awaiting && r.waitsOnCondition)) return false;
    return true;
}

// Steps the game until it is quiet at two checks in a row, with a frame between them. A game that
// is quiet from the start thus costs one frame, or two with oneFrameFirst. The cap is measured in
// game time, not real time.
Settled Player::settle(uint64_t since, bool oneFrameFirst) {
    Settled s;
    const double deadline = engine_.time() + settleCapSeconds;
    if (oneFrameFirst) {
        frame();
        ++s.frames;
    }
    // One quiet check is not enough: something may start in the next frame. Any busy check sets
    // the count back to 0.
    int quietChecks = 0;
    for (;;) {
        if (quiet(since)) {
            if (++quietChecks >= 2) return s;
        } else {
            quietChecks = 0;
        }
        // The small margin absorbs rounding in the summed frame times, so the cap does not run a
        // frame longer. The test comes after the quiet check, which gives the last frame its
        // chance to end things.
        if (engine_.time() + 1e-9 >= deadline) break;
        frame();
        ++s.frames;
    }
    // The cap was reached. The owners of the sequences still running are listed, as they become
    // the reason the command fails.
    s.ended = false;
    for (auto& r : engine_.runningSequencesSince(since)) s.still.push_back(r.owner);
    if (platform::HttpRequest::inFlight() > 0) s.still.push_back("(a request in flight)");
    return s;
}

std::vector<Element*> Player::named(const std::string& name) const {
    std::vector<Element*> out;
    engine_.forEachElement([&](Element& e) {
        if (e.name() == name) out.push_back(&e);
    });
    return out;
}

Outcome Player::tap(const std::string& name) {
    // A locked stage is refused before the engine is asked, so its own reason is the one reported.
    if (auto why = lockedStage(engine_, name)) return failed("cannot tap " + name + ": " + *why);
    // Several objects may share a name (one per view); the one a press can reach is meant.
    auto candidates = named(name);
    // With no candidate the engine is asked by name just for its wording of why nothing can be
    // tapped.
    if (candidates.empty()) return failed("cannot tap " + name + ": " + engine_.tap(name).reason);
    // Nothing changes until the press goes down: one draw order serves every candidate.
    const auto& drawn = engine_.currentDrawOrder();
    for (auto* e : candidates)
        if (engine_.check(*e, drawn).ok) {
            // The first candidate that passes the check is pressed and the search ends, so one
            // command makes one press.
            engine_.tap(*e, drawn);
            return {};
        }
    // None can be reached. The first candidate stands for all of them in the reason, even when the
    // others fail for different causes.
    platform::TapResult r = engine_.tap(*candidates.front(), drawn);
    return failed("cannot tap " + name + ": " + reasonFor(*candidates.front(), r));
}

// Selects by tapping the item's cell as a player would, so a covered or hidden cell fails here
// too. Empty cells are skipped, and the first cell with a matching name decides the outcome.
Outcome Player::select(const std::string& item) {
    auto* box = componentOn<ItemBox>(engine_, kItemBox);
    if (!box) return failed(std::string("no item box (\"") + kItemBox + "\") is shown");
    for (auto& h : box->boxCells) {
        ItemBoxCell* cell = h.get();
        if (!cell || cell->空() || !sameItem(cell->アイテム名, item)) continue;
        platform::Button* button = cell->アイテムボタン.get();
        // A cell without a button of its own is tapped directly.
        Element& target = button ? button->element() : cell->element();
        platform::TapResult r = engine_.tap(target);
        if (!r.ok) return failed("cannot select " + item + ": its cell " + target.name() + " is " + reasonFor(target, r));
        return {};
    }
    return failed("no item " + item + " in the item box (it holds: " + orNone(joined(heldItems(*box))) + ")");
}

// Builds the report from top to bottom: scenes, views, hint, what can be tapped, items, pictures,
// texts, notes. The line for a view manager or the item box is left out when it is not there,
// while "(none)" means it is there and empty.
std::string Player::screen() const {
    std::ostringstream out;
    out << "scenes: " << orNone(loadedSceneNames(engine_)) << "\n";
    if (auto* v = componentOn<GameViews>(engine_, kWallViews)) out << "view: " << orNone(v->現在のview名) << "\n";
    auto* walls = componentOn<GameViews>(engine_, kWallViews);
    auto* closeUps = componentOn<GameViewsForFront>(engine_, kCloseUps);
    std::string closeUp;
    if (closeUps) {
        closeUp = shownCloseUp(*closeUps);
        // The stack when it leads to the one shown; a close-up shown outright stands alone.
        const bool stacked = !closeUps->views.empty() && closeUps->views.back() == closeUp;
        out << "closeups: " << orNone(stacked ? joined(closeUps->views, " > ") : closeUp) << "\n";
    }
    if (auto* f = componentOn<GameViews>(engine_, kFrontViews)) out << "front: " << orNone(f->現在のview名) << "\n";
    if (auto* stage = stageScriptOf(engine_); stage && !stage->help_str.empty()) out << "hint: " << stage->help_str << "\n";
    out << "tappable: " << orNone(joined(tappableNames())) << "\n";
    if (auto* box = componentOn<ItemBox>(engine_, kItemBox)) {
        std::vector<std::string> items;
        // The selected item is marked in the list and then named again on a line of its own, which
        // appears only when something is selected.
        for (auto& name : heldItems(*box)) items.push_back(name == box->選択中アイテム名 ? name + " (selected)" : name);
        out << "items: " << orNone(joined(items)) << "\n";
        if (!box->選択中アイテム名.empty()) out << "selected: " << box->選択中アイテム名 << "\n";
    }
    // What the wall and the close-up over it show, so the clues a screen would show can be read.
    if (walls)
        if (Element* panel = panelOf(*walls, walls->現在のview名))
            out << "pictures on the wall " << walls->現在のview名 << ": " << orNone(joined(picturesOn(engine_, *panel))) << "\n";
    if (closeUps)
        if (Element* panel = panelOf(*closeUps, closeUp))
            out << "pictures on the close-up " << closeUp << ": " << orNone(joined(picturesOn(engine_, *panel))) << "\n";
    for (auto& [name, text] : shownTexts(engine_)) out << textLines(name, text);
    out << screenNotes();
    return out.str();
}

std::vector<std::string> Player::tappableNames() const {
    std::vector<std::string> out;
    for (auto* e : engine_.tappable()) out.push_back(e->name());
    return inReadingOrder(std::move(out));
}

std::vector<std::string> Player::itemNames() const {
    auto* box = componentOn<ItemBox>(engine_, kItemBox);
    return box ? heldItems(*box) : std::vector<std::string>{};
}

// Reads the audio player's record from where the last call stopped: with 5 calls read before and 8
// there now, entries 5 to 7 are new. Returns the lines to print and leaves the played sounds in
// heardSounds_, from which run() fills lastSounds_.
std::string Player::heard() {
    platform::AudioPlayer* audio = platform::Audio::player();
    if (!audio) {
        heardFrom_.reset();
        heardSounds_.clear();
        return {};
    }
    // A handle is kept rather than a bare pointer for telling whether this is still the same audio
    // player.
    if (heardFrom_.get() != audio) {  // a new audio player: all it was asked is new
        heardFrom_ = platform::handleOf(audio);
        heardCalls_ = 0;
    }
    const auto& calls = audio->calls();
    if (calls.size() < heardCalls_) heardCalls_ = 0;  // the record was cleared
    std::vector<std::string> sounds, music;
    heardSounds_.clear();
    for (size_t i = heardCalls_; i < calls.size(); ++i) {
        const platform::AudioCall& c = calls[i];
        const std::string name = c.known ? c.name : c.name + " (not in the catalogue)";
        // Stops and loops are music; everything else is a sound.
        if (c.kind == platform::AudioCall::Stop) music.push_back("stopped " + name);
        else if (c.loop) music.push_back("started " + name);
        else {
            sounds.push_back(name);
            // The plain name is kept here, without the catalogue remark that is printed, so expect
            // sound compares with what the game asked for.
            heardSounds_.push_back(c.name);
        }
    }
    heardCalls_ = calls.size();
    std::string out;
    if (!sounds.empty()) out += "sounds: " + joined(sounds) + "\n";
    if (!music.empty()) out += "music: " + joined(music) + "\n";
    return out;
}

// Reasons other than "off the canvas" pass through unchanged. For that one, the element and its
// ancestors are searched for a view panel that its manager does not show, which tells a script
// writer what has to be opened first.
std::string Player::reasonFor(Element& e, const platform::TapResult& r) const {
    if (r.reason != "off the canvas") return r.reason;
    // The innermost panel that is not shown is why; a panel's own manager says whether it is.
    for (Element* p = &e; p; p = p->parent()) {
        auto* view = p->getComponent<GameView>();
        GameViews* manager = view ? managerOf(*p, *view) : nullptr;
        if (!manager) continue;
        // The kind of manager matters twice: a close-up manager may have its shown view on the
        // stack, and its message speaks of opening. The check also makes the static_cast below
        // valid.
        const bool isCloseUp = dynamic_cast<GameViewsForFront*>(manager) != nullptr;
        const std::string shown = isCloseUp ? shownCloseUp(*static_cast<GameViewsForFront*>(manager)) : manager->現在のview名;
        // This panel is shown, so it is not the cause; the search goes on outward.
        if (shown == p->name()) continue;
        if (isCloseUp) return "not on screen: its close-up " + p->name() + " is not open";
        const std::string& group = manager->element().name();
        const char* kind = group == kWallViews ? "its wall " : group == kFrontViews ? "its front view " : "its view ";
        return "not on screen: " + std::string(kind) + p->name() + " is not shown";
    }
    return r.reason;
}

// A press can be stopped by a graphic that nobody sees. When the engine says "covered", this looks
// for a cover with colour: if there is one the reason names it, otherwise the reason becomes "not
// tappable", which expect() reads as shown.
platform::TapResult Player::seen(Element& e, const std::vector<platform::DrawnGraphic>& drawn) const {
    platform::TapResult r = engine_.check(e, drawn);
    if (!r.reason.starts_with("covered by ")) return r;
    const auto place = platform::placementOf(e);
    if (!place) return r;
    const platform::Vec2 at = place->rect.center();
    // From the top down to e's own topmost graphic at its centre: the first one with colour hides it.
    for (size_t i = drawn.size(); i-- > 0;) {
        const auto& d = drawn[i];
        // Graphics that take no hits, or that do not lie over the centre of e, cannot be what
        // covered it.
        if (!d.graphic->hitTest || !d.rect.contains(at)) continue;
        if (d.graphic->element().isDescendantOf(e)) break;
        if (d.graphic->color.a > 0) {
            r.reason = "covered by " + d.graphic->element().name();
            return r;
        }
    }
    r.reason = "not tappable";
    return r;
}

// Checks one expectation. An empty Outcome means it holds; otherwise the reason gives the actual
// state next to the wanted one. Nothing here steps the game.
Outcome Player::expect(const Command& c) const {
    const std::string& n = c.name;
    switch (c.expect) {
        case ExpectKind::Scene:
            if (engine_.sceneByName(n)) return {};
            return failed("scene " + n + " is not loaded (loaded: " + orNone(loadedSceneNames(engine_)) + ")");
        case ExpectKind::View:
        case ExpectKind::Front: {
            const char* manager = c.expect == ExpectKind::View ? kWallViews : kFrontViews;
            auto* v = componentOn<GameViews>(engine_, manager);
            if (!v) return failed(std::string("no views \"") + manager + "\" are shown");
            // "none" stands for an empty name, so a view that is really called "none" would match
            // as well.
            if (v->現在のview名 == n || (n == "none" && v->現在のview名.empty())) return {};
            return failed("the view of " + std::string(manager) + " is " + orNone(v->現在のview名) + ", not " + n);
        }
        case ExpectKind::Closeup: {
            auto* u = componentOn<GameViewsForFront>(engine_, kCloseUps);
            // "none" keeps the meaning scripts have relied on: nothing stacked. A close-up shown
            // outright (a combined item's result) stacks nothing, and closing it shows the wall.
            if (n == "none") {
                if (!u || u->views.empty()) return {};
                return failed("the close-ups stacked are " + joined(u->views, " > ") + ", not none");
            }
            // A missing manager counts as no close-up and makes the comparison fail with "none" in
            // the reason, rather than with an error of its own.
            const std::string shown = u ? shownCloseUp(*u) : "";
            if (shown == n) return {};
            return failed("the close-up shown is " + (shown.empty() ? std::string("none") : shown) + ", not " + n);
        }
        case ExpectKind::Hint: {
            const auto* stage = stageScriptOf(engine_);
            const std::string id = stage ? stage->help_str : "";
            if (id == n || (id.empty() && n == "none")) return {};
            return failed("the hint id is " + (id.empty() ? std::string("none") : id) + ", not " + n);
        }
        case ExpectKind::Item:
        case ExpectKind::NoItem:
        case ExpectKind::Selected: {
            auto* box = componentOn<ItemBox>(engine_, kItemBox);
            if (!box) return failed(std::string("no item box (\"") + kItemBox + "\") is shown");
            const auto held = heldItems(*box);
            if (c.expect == ExpectKind::Selected) {
                const std::string& sel = box->選択中アイテム名;
                // An empty selection matches "none" only. The test for it keeps sameItem() from
                // comparing names with an empty one.
                if ((n == "none" && sel.empty()) || (!sel.empty() && sameItem(sel, n))) return {};
                return failed("the selected item is " + (sel.empty() ? std::string("none") : sel) + ", not " + n);
            }
            bool has = false;
            for (auto& h : held) has = has || sameItem(h, n);
            // Serves both expectations: holding the item is right for `item` and wrong for
            // `no-item`.
            if (has == (c.expect == ExpectKind::Item)) return {};
            return failed((has ? "the item box holds " : "the item box does not hold ") + n + " (it holds: " +
                          orNone(joined(held)) + ")");
        }
        case ExpectKind::Tappable: {
            // One object of the name in the tappable list is enough, even if others that share it
            // cannot be reached.
            for (auto* e : engine_.tappable())
                if (e->name() == n) return {};
            auto candidates = named(n);
            // named() found nothing; findAny() then tells an object that exists but is hidden from
            // a misspelt name.
            if (candidates.empty()) return failed(n + " cannot be tapped: " + (engine_.findAny(n) ? "hidden" : "no such object"));
            return failed(n + " cannot be tapped: " + reasonFor(*candidates.front(), engine_.check(*candidates.front())));
        }
        case ExpectKind::Untappable:
        case ExpectKind::Shown: {
            auto candidates = named(n);
            if (candidates.empty()) return failed("no " + n + " is shown: no such object");
            bool shown = false;
            std::string why;
            // One draw order for all candidates, so each is judged on the same picture.
            const auto drawn = engine_.drawOrder();
            for (auto* e : candidates) {
                platform::TapResult r = seen(*e, drawn);
                // A tappable candidate ends `untappable` at once, even when an earlier one was
                // shown and out of reach. For `shown` it counts as a success on the next line.
                if (r.ok && c.expect == ExpectKind::Untappable) return failed(n + " can be tapped");
                // "not tappable" is the reason seen() gives for something visible that no press
                // reaches. These texts are compared as they are, so changing the wording there or
                // in the engine changes this result.
                if (r.ok || r.reason == "not tappable") shown = true;
                else if (why.empty()) why = reasonFor(*e, r);
            }
            if (shown) return {};
            return failed("no " + n + " is shown: " + why);
        }
        case ExpectKind::Picture: {
            Element* e = engine_.findActive(n);
            if (!e) return failed("no active " + n + (engine_.findAny(n) ? " (it is inactive)" : ": no such object"));
            auto* image = e->getComponent<platform::Image>();
            // No image component and an image without a sprite give the same answer.
            const std::string shows = image && image->sprite ? image->sprite->path : "no picture";
            if (shows == c.value) return {};
            return failed(n + " shows " + shows + ", not " + c.value);
        }
        case ExpectKind::Hidden: {
            const auto drawn = engine_.drawOrder();
            // Every object of the name must be out of sight. With no object of that name the loop
            // does not run and the expectation holds, so a misspelt name passes.
            for (auto* e : named(n)) {
                platform::TapResult r = seen(*e, drawn);
                if (r.ok) return failed(n + " can be tapped");
                if (r.reason == "not tappable") return failed(n + " is shown");
            }
            return {};
        }
        case ExpectKind::Text:
        case ExpectKind::NoText: {
            // A script line cannot hold a line break: "\n" stands for one, as `screen` prints it.
            const bool want = c.expect == ExpectKind::Text;
            // The raw text and its one-line form are both searched, so a fragment matches whether
            // the text's line break is matched as such or written as "\n".
            auto holds = [&](const std::string& text) {
                return text.find(n) != std::string::npos || oneLine(text).find(n) != std::string::npos;
            };
            // The kept draw order answers at once; the texts are listed in their own order only to tell a failure.
            bool any = false;
            for (auto& d : engine_.currentDrawOrder()) {
                auto* t = dynamic_cast<const platform::Text*>(d.graphic);
                if (t && !t->text.empty() && d.canvas->rect().contains(d.rect.center()) && holds(t->text)) {
                    any = true;
                    break;
                }
            }
            if (any == want) return {};
            // The quick pass did not give the wanted answer, so the full list is made and has the
            // last word: a match in it still satisfies `text`, and no match in it still satisfies
            // `no-text`.
            auto texts = shownTexts(engine_);
            for (auto& t : texts)
                if (holds(t.second))
                    return want ? Outcome{} : failed("a text shown holds " + n + ": " + t.first + ": " + oneLine(t.second));
            if (!want) return {};
            std::vector<std::string> all;
            for (auto& t : texts) all.push_back(oneLine(t.second));
            return failed("no text shown holds " + n + " (shown: " + orNone(joined(all, " | ")) + ")");
        }
        case ExpectKind::State: {
            if (!GameStat::instance) return failed("no saved state (GameStat) is loaded");
            // kAbsent is handed in as the default, so getting it back means that the key is
            // missing. An empty value that is stored stays different from that.
            const std::string v = GameStat::get値(n, kAbsent);
            // Without a value the key must be absent; with one, even an empty one, the stored text
            // must be equal to it.
            if (!c.hasValue && v == kAbsent) return {};
            if (c.hasValue && v == c.value) return {};
            return failed("state " + n + " is " + (v == kAbsent ? std::string("absent") : "\"" + v + "\"") + ", not " +
                          (c.hasValue ? "\"" + c.value + "\"" : std::string("absent")));
        }
        case ExpectKind::Pref: {
            const auto& entries = platform::Prefs::store().entries();
            auto it = entries.find(n);
            std::string v = kAbsent;
            if (it != entries.end())
                v = std::holds_alternative<int>(it->second) ? std::to_string(std::get<int>(it->second))
                                                            : std::get<std::string>(it->second);
            if (!c.hasValue && v == kAbsent) return {};
            if (c.hasValue && v == c.value) return {};
            return failed("pref " + n + " is " + (v == kAbsent ? std::string("absent") : "\"" + v + "\"") + ", not " +
                          (c.hasValue ? "\"" + c.value + "\"" : std::string("absent")));
        }
        case ExpectKind::Log:
            if (platform::Log::has(n)) return {};
            return failed("no log line is " + n);
        case ExpectKind::LogContains:
            if (platform::Log::contains(n)) return {};
            return failed("no log line holds " + n);
        case ExpectKind::NoLogContains:
            // Walks the records itself instead of asking Log::contains, so that the reason can
            // quote the line that was found.
            for (auto& r : platform::Log::records())
                if (r.text.find(n) != std::string::npos) return failed("a log line holds " + n + ": " + r.text);
            return {};
        case ExpectKind::Logs: {
            const size_t count = platform::Log::count(n);
            if (count == static_cast<size_t>(c.count)) return {};
            return failed(std::to_string(count) + " log lines are " + n + ", not " + std::to_string(c.count));
        }
        case ExpectKind::AdsShown: {
            const long count = ads_.shows(c.adKind);
            if (count == c.count) return {};
            return failed(std::to_string(count) + " " + adKindName(c.adKind) + " ads were shown, not " + std::to_string(c.count));
        }
        case ExpectKind::Sound:
        case ExpectKind::NoSound: {
            bool played = false;
            // lastSounds_ belongs to the last command that ran the game, so expectations and
            // screens in between do not empty it.
            for (auto& s : lastSounds_) played = played || s == n;
            if (played == (c.expect == ExpectKind::Sound)) return {};
            return failed((played ? "the sound " + n + " played" : "no sound " + n + " played") + " (sounds: " +
                          orNone(joined(lastSounds_)) + ")");
        }
        case ExpectKind::Sounds:
            // Order and repeats count: a sound that played twice must be listed twice.
            if (lastSounds_ == c.names) return {};
            return failed("the sounds were " + orNone(joined(lastSounds_)) + ", not " + orNone(joined(c.names)));
        case ExpectKind::Music: {
            platform::AudioPlayer* audio = platform::Audio::player();
            // Without an audio player nothing loops, so "none" holds.
            const std::vector<std::string> looping = audio ? audio->loopingItems() : std::vector<std::string>{};
            // One music at a time: a loop left on from another room is a fault, not a match.
            if (n == "none" ? looping.empty() : looping == std::vector<std::string>{n}) return {};
            return failed("the music playing is " + (looping.empty() ? std::string("none") : joined(looping)) + ", not " + n);
        }
        case ExpectKind::Items: {
            auto* box = componentOn<ItemBox>(engine_, kItemBox);
            if (!box) return failed(std::string("no item box (\"") + kItemBox + "\") is shown");
            const auto held = heldItems(*box);
            // The sizes are compared first, which also keeps the loop below inside both lists.
            bool same = held.size() == c.names.size();
            for (size_t i = 0; same && i < held.size(); ++i) same = sameItem(held[i], c.names[i]);
            if (same) return {};
            return failed("the item box holds " + orNone(joined(held)) + ", not " + orNone(joined(c.names)));
        }
        case ExpectKind::Report:
        case ExpectKind::Reports: {
            // `reports` is a callback that may be unset. Failing here keeps "no reports" apart
            // from "reports cannot be known".
            if (!reports) return failed("reports are known only for the house server the player starts itself");
            std::vector<std::string> lines;
            long count = 0;
            for (auto& r : reports()) {
                lines.push_back(r.line());
                if (reportMatches(r, n)) ++count;
            }
            // `report` asks for at least one match, `reports` for the exact number, where 0 is a
            // valid wish. The lines of all reports were gathered for the reason below.
            if (c.expect == ExpectKind::Report ? count > 0 : count == c.count) return {};
            return failed(std::to_string(count) + " reports of " + n + (c.expect == ExpectKind::Reports ? ", not " + std::to_string(c.count) : "") +
                          " (reports: " + orNone(joined(lines)) + ")");
        }
    }
    return failed("unknown expectation");
}

// The outer step around perform(): changes are watched from before it, and its sounds are
// collected after it. The output keeps that order: the command's own text, the sounds, then the
// changes.
Outcome Player::run(const Command& c, std::ostream& out) {
    std::optional<CommandWatch> watch;
    // Must be set up before perform(), as it needs the game as it was before the command.
    if (tellChanges && CommandWatch::tells(c.kind)) watch.emplace(*this, c);
    Outcome o = perform(c, out);
    // Called for every command, looking ones included, so that heard() keeps its place in the
    // audio record.
    const std::string sounds = heard();
    out << sounds;
    if (watch) out << watch->told(o, !sounds.empty());
    // Looking runs no frame: `expect sound` after `screen` or another `expect` still asks about
    // the command before them.
    switch (c.kind) {
        case CommandKind::Screen:
        case CommandKind::Expect:
        case CommandKind::Screenshot:
        case CommandKind::Help: break;
        // Replaced even by an empty list: after a silent command, `expect sound` no longer finds
        // the sounds of the one before. A tap that plays "a", then `screen`, then `expect sound a`
        // still holds.
        default: lastSounds_ = heardSounds_;
    }
    return o;
}

Outcome Player::perform(const Command& c, std::ostream& out) {
    // Taken before the command does anything, so that settling looks at the sequences begun from
    // here on and is not held up by older ones that run on and on.
    const uint64_t since = engine_.lastSequenceSerial();
    auto settled = [&](bool oneFrameFirst) {
        ads_.observe();  // a tap may have shown an ad inside the call
        Settled s = settle(since, oneFrameFirst);
        // Settling may end with an ad still open. The line tells the reader that an answer is
        // needed before the game goes on.
        if (ads_.awaiting()) out << "(" << ads_.awaitingWhat() << " awaits an answer)\n";
        // A sequence that should have ended is a fault of the game, not a pause.
        if (!s.ended) {
            std::ostringstream why;
            why << "still running after " << settleCapSeconds << " s of game time: " << joined(s.still);
            return failed(why.str());
        }
        return Outcome{};
    };
    switch (c.kind) {
        case CommandKind::Screen: out << screen(); return {};
        case CommandKind::Tap: {
            Outcome o = tap(c.name);
            // A failed tap runs no frame, so the game stands as it was when the reason is
            // reported.
            return o.ok ? settled(true) : o;
        }
        case CommandKind::Press: {
            Outcome o = tap(c.name);
            // One frame lets the press take effect. What it started is left running, and a later
            // command does not wait for it unless new sequences follow.
            if (o.ok) frame();
            return o;
        }
        case CommandKind::Select: {
            Outcome o = select(c.name);
            return o.ok ? settled(true) : o;
        }
        case CommandKind::Wait: {
            // Frames run until the target time, then the game settles. From time 10, `wait 0.5`
            // steps to at least 10.5. Sequences that began during the wait are newer than `since`
            // and are waited for as well.
            const double target = engine_.time() + c.seconds;
            while (engine_.time() + 1e-9 < target) frame();
            // No extra frame first: the wait has already run its own.
            return settled(false);
        }
        case CommandKind::Frames:
            // Exactly this many frames and no settling, so a script can look at the middle of a
            // movement.
            for (long i = 0; i < c.count; ++i) frame();
            return {};
        case CommandKind::Background:
        case CommandKind::Foreground:
            engine_.setPaused(c.kind == CommandKind::Background);
            return settled(true);
        case CommandKind::Ad: {
            // Asked before answer(), since the answer may end the waiting. With no ad open only
            // the text is printed and no frame is run.
            const bool answering = ads_.awaiting();
            out << ads_.answer(c.ad) << "\n";
            return answering ? settled(true) : Outcome{};
        }
        case CommandKind::Page:
            if (!platform::WebView::sendToCurrent(c.name)) return failed("no web page is shown");
            return settled(true);
        case CommandKind::Expect: return expect(c);
        case CommandKind::Screenshot:
            if (!platform::captureScreenToFile(engine_, c.name, true)) return failed("the screenshot " + c.name + " could not be written");
            return {};
        case CommandKind::SetState:
            if (!GameStat::instance) return failed("no saved state (GameStat) is loaded");
            // An error while writing becomes a failed command, so it is reported with its script
            // line rather than ending the program.
            try {
                GameStat::set値(c.name, c.value);
            } catch (const std::exception& e) {
                return failed("state " + c.name + " could not be written: " + e.what());
            }
            return {};
        case CommandKind::SetPref:
            try {
                platform::Prefs::setString(c.name, c.value);
                platform::Prefs::save();
            } catch (const std::exception& e) {
                return failed("pref " + c.name + " could not be written: " + e.what());
            }
            return {};
        case CommandKind::Open:
        case CommandKind::Move:
            // Checked here so that a wrong name gives a clear reason before the game's own scene
            // code is called.
            if (!engine_.findEntry(c.name)) return failed("no scene " + c.name + " in the build list");
            if (c.kind == CommandKind::Open) com::zelkora::GameEnv::シーン追加(c.name);
            else com::zelkora::GameEnv::シーン移動(c.name);
            return settled(true);
        case CommandKind::Start: {
            // The room, its scene, the saved state and the step are all checked before the save is
            // cleared, so a mistyped `start` leaves the save as it was.
            const stagekit::RoomEntry* room = stagekit::findStage(c.name);
            if (!room) return failed("no room " + c.name);
            if (!engine_.findEntry(c.name)) return failed("no scene " + c.name + " in the build list");
            if (!GameStat::instance) return failed("no saved state (GameStat) is loaded");
            std::string why;
            const auto flags = stagekit::flagsBefore(*room, c.value, why);
            if (!flags) return failed(why);
            // The order matters: clearing comes first, or it would wipe the flags just set, and
            // the move comes last, so that the room finds them in place.
            GameStat::allclear();
            // A room may turn flag names into keys of its own; without such a function the flag's
            // name is the key.
            for (const std::string& f : *flags) GameStat::set状態(room->savedKey ? room->savedKey(f) : f, true);
            com::zelkora::GameEnv::シーン移動(c.name);
            return settled(true);
        }
        case CommandKind::Restart: {
            Outcome o;
            // Only a request. The Player cannot replace itself, so runScript() and
            // runInteractive() act on it through their Restarter.
            o.restart = true;
            return o;
        }
        case CommandKind::Help: out << helpText() << shellButtonsHelp(); return {};
        case CommandKind::Quit: return {true, "", true};
        case CommandKind::AllowError: return {};  // the script runner keeps the allowance
        case CommandKind::SetStory: {
            // Unlike `start`, this looks the room up with findRoom(), needs no scene of that name,
            // clears nothing and stays where it is. Flags are only set, so later steps that were
            // done already remain done.
            const stagekit::RoomEntry* room = stagekit::findRoom(c.name);
            if (!room) return failed("no room " + c.name);
            if (!GameStat::instance) return failed("no saved state (GameStat) is loaded");
            std::string why;
            const auto flags = stagekit::flagsBefore(*room, c.value, why);
            if (!flags) return failed(why);
            for (const std::string& f : *flags) GameStat::set状態(room->savedKey ? room->savedKey(f) : f, true);
            return {};
        }
    }
    return failed("unknown command");
}

// Returns 0 when the script ran to its end or to `quit`, and 1 at the first bad line, failed
// command or unclaimed error. Messages go to `err` with the label and line number.
int runScript(Player& player, std::istream& script, const std::string& label, std::ostream& out, std::ostream& err,
              const Restarter& restart, const AfterCommand& after) {
    Player* current = &player;
    std::string line;
    int number = 0;
    ScriptErrors errors;
    // Called once before the first line, with 0 as a line number no script line has, as counting
    // starts at 1.
    errors.collect(0, "");
    auto unexpectedError = [&] {
        auto bad = errors.unexpected(label);
        if (bad) err << *bad << "\n";
        return bad.has_value();
    };
    while (std::getline(script, line)) {
        // Skipped lines are counted too, so the numbers agree with the script as an editor shows
        // it.
        ++number;
        if (isSkippable(line)) continue;
        std::string why;
        auto c = parseCommand(line, why);
        if (!c) {
            err << label << ":" << number << ": " << why << "\n";
            return 1;
        }
        // Errors are judged only when a command that is no expectation comes along, so
        // expectations right after a command can claim the errors it caused. This happens before
        // the new command runs, which would otherwise add its own.
        if (!ScriptErrors::isExpectation(*c) && unexpectedError()) return 1;
        out << "> " << oneLine(line) << "\n";
        Outcome o = current->run(*c, out);
        if (o.ok && o.restart) {
            std::ostringstream why;
            // From here on the new Player is used; when there is none, the restart turns into an
            // ordinary failure.
            current = restart ? restart(why) : nullptr;
            if (!current) o = failed(restart ? why.str() : "restart is not available here");
            errors.restarted();
        }
        errors.collect(number, oneLine(line));
        // A claim is made after collecting and only by a command that succeeded, so a failed
        // expectation excuses nothing.
        if (o.ok) errors.claim(*c);
        out.flush();
        if (!o.ok) {
            err << label << ":" << number << ": " << oneLine(line) << ": " << o.reason << "\n";
            return 1;
        }
        // Leaving early does not hide errors: those still unclaimed make the script fail.
        if (o.quit) return unexpectedError() ? 1 : 0;
        if (after) after(*current, number, oneLine(line));
    }
    return unexpectedError() ? 1 : 0;
}

// A mistake is printed and the next line is read. The result is 1 only when a restart was tried
// and gave no game; end of input and `quit` both give 0.
int runInteractive(Player& player, LineSource& lines, std::ostream& out, bool person, const Restarter& restart) {
    Player* current = &player;
    if (person) out << "tappable: " << orNone(joined(current->tappableNames())) << "\n";
    for (;;) {
        // Set anew for each line, since a restart may have changed the Player that completion has
        // to ask.
        lines.player = current;
        auto line = lines.read("rumowana> ");
        if (!line) break;
        if (isSkippable(*line)) continue;
        std::string why;
        auto c = parseCommand(*line, why);
        if (!c) {
            out << "error: " << why << "\n";
            continue;
        }
        Outcome o = current->run(*c, out);
        if (o.ok && o.restart) {
            std::ostringstream why;
            Player* next = restart ? restart(why) : nullptr;
            // Without a game to go on with, the terminal has nothing left to drive.
            if (!next) {
                out << "error: " << (restart ? why.str() : "restart is not available here") << "\n";
                // With a Restarter that failed there is no game left, so the loop ends. Without
                // one nothing was torn down and the present game goes on.
                if (restart) return 1;
                continue;
            }
            current = next;
        }
        if (!o.ok) out << "error: " << o.reason << "\n";
        if (o.quit) break;
        // `screen` lists it already; help and quit leave the game as it was.
        if (person && c->kind != CommandKind::Screen && c->kind != CommandKind::Help)
            out << "tappable: " << orNone(joined(current->tappableNames())) << "\n";
    }
    // The line source belongs to the caller and may live longer than the Player, so it is not left
    // pointing to it.
    lines.player = nullptr;
    return 0;
}

// `prompt` also serves as `person`: whoever gets a prompt is shown the tappable list after
// commands.
int runInteractive(Player& player, std::istream& in, std::ostream& out, bool prompt, const Restarter& restart) {
    StreamLines lines(in, out, prompt);
    return runInteractive(player, lines, out, prompt, restart);
}

// ---------------------------------------------------------------- what a command changed

Glance Player::lastGlance() const {
    // The kept glance is good only while frame count, tree and look are all unchanged, as a
    // command can change the game without running a frame. What comes back has no tap data in
    // either case; lookAt() adds it when needed.
    if (glanced_ && glanced_->frame == engine_.frameCount() && glanced_->tree == platform::treeGeneration() &&
        glanced_->look == platform::lookGeneration())
        return glanced_->glance;
    return glanceWithoutTaps();
}

Glance Player::glance() const {
    Glance g = glanceWithoutTaps();
    lookAt(g);
    return g;
}

Glance Player::glanceWithoutTaps() const {
    Glance g;
    g.scenes = loadedSceneNames(engine_);
    if (auto* v = componentOn<GameViews>(engine_, kWallViews)) g.view = v->現在のview名;
    if (auto* f = componentOn<GameViews>(engine_, kFrontViews)) g.front = f->現在のview名;
    if (auto* stage = stageScriptOf(engine_)) g.hint = stage->help_str;
    if (auto* u = componentOn<GameViewsForFront>(engine_, kCloseUps)) {
        g.closeUps = u->views;
        g.closeUpShown = shownCloseUp(*u);
        // A close-up shown outright is added at the end unless the stack has it: stack a with b
        // shown gives a, b. The list thus always includes what is on screen.
        if (!g.closeUpShown.empty() && std::find(g.closeUps.begin(), g.closeUps.end(), g.closeUpShown) == g.closeUps.end())
            g.closeUps.push_back(g.closeUpShown);
        if (Element* panel = panelOf(*u, g.closeUpShown)) g.closeUpCaption = captionOf(*panel);
    }
    if (auto* box = componentOn<ItemBox>(engine_, kItemBox)) {
        g.items = heldItems(*box);
        g.selected = box->選択中アイテム名;
    }
    // Kept before lookAt() can add anything, so the stored copy is the one without taps.
    glanced_ = GlanceAt{engine_.frameCount(), platform::treeGeneration(), platform::lookGeneration(), g};
    return g;
}

// The hit test is the costly part and is done here, apart from the rest. A glance that has been
// looked at returns at once, so calling this twice does no harm.
void Player::lookAt(Glance& g) const {
    if (g.looked) return;
    // One hit test serves both the close-up's taps and the list.
    const auto tappable = engine_.tappable();
    // True unless an open close-up proves otherwise, so that with no close-up panel nothing is
    // said about missing taps.
    g.closeUpHasTaps = true;
    if (auto* u = componentOn<GameViewsForFront>(engine_, kCloseUps))
        if (Element* panel = panelOf(*u, g.closeUpShown)) {
            g.closeUpHasTaps = false;
            // A tappable object counts when it lies anywhere below the close-up's panel.
            for (auto* e : tappable) g.closeUpHasTaps = g.closeUpHasTaps || e->isDescendantOf(*panel);
        }
    g.tappable.clear();
    for (auto* e : tappable) g.tappable.push_back(e->name());
    g.tappable = inReadingOrder(std::move(g.tappable));
    g.looked = true;
}

// Below the screen: a close-up that holds only pictures says so, and the shell's buttons that
// can be tapped say what they are for.
std::string Player::screenNotes() const {
    std::string out;
    // Uses the full glance, since both notes need to know what can be tapped.
    const Glance g = glance();
    if (!g.closeUpShown.empty() && !g.closeUpHasTaps) out += "closeup " + g.closeUpShown + ": nothing to tap here\n";
    return out + shellButtonsLine(g.tappable);
}

}  // namespace rumowana
