/*
 * Runs one room from set-up to redraw. Once the shared base is ready, setup() collects the room's
 * bindings, attaches one handler to each scene object and redraws the room from the saved flags.
 * The shape builders turn table rows into handlers for taps, and the replay overloads turn rows
 * into blocks that put the same outcome back without the tap. Both sides share the flag keys, so a
 * key written by a tap must be the one its block reads. Building a row also records the objects,
 * sounds, pictures and scenes it names in named_, which setup() empties first.
 */
#include "stages/template/StageScript.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <exception>
#include <type_traits>

#include "framework/env/GameEnv.h"
#include "framework/state/GameStat.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "shell/front/gamefront.h"
#include "shell/hint/gamefront_hint.h"

using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using platform::Log;

namespace stagekit {

namespace {
// The list is a function-local static, built at first use, so a script constructed during static
// initialisation still finds it ready. It holds plain pointers and owns nothing.
std::vector<StageScript*>& scripts() {
    static std::vector<StageScript*> all;
    return all;
}
}  // namespace

StageScript::StageScript(RoomInfo room) : room_(std::move(room)) { scripts().push_back(this); }

// Leaving the list here keeps existing() from handing out a pointer to a destroyed script.
StageScript::~StageScript() { std::erase(scripts(), this); }

// This is the live list, not a copy: creating or destroying a script while looping over it
// invalidates the loop's iterators.
const std::vector<StageScript*>& StageScript::existing() { return scripts(); }

// ---------------------------------------------------------------- start

void StageScript::awake() {
    // The base component must exist before its callback can be set. The callback holds a handle
    // instead of this, because it may fire after the script is gone; get() then gives null and
    // nothing happens.
    基礎 = &element().getOrAddComponent<gamebase>();
    // The base calls this last in its own set-up, once the shared scenes and their parts are found.
    基礎->set設定終了([self = platform::handleOf(this)] {
        if (StageScript* me = self.get()) {
            me->baseReady_ = true;
            me->setup();
        }
    });
}

// Two guards come first: a call before the base has finished, or a second call, is logged and
// changes nothing.
void StageScript::setup() {
    if (!baseReady_) {
        Log::error("StageScript: 基礎の設定が終わる前のsetupは行いません name=" + objectName());
        return;
    }
    if (setUp_) {
        Log::warning("StageScript: setupは一度だけです name=" + objectName());
        return;
    }
    // Set before the work starts, so a call made from within setup() is refused. It also stays set
    // if a row builder throws, so a failed set-up is not run again.
    setUp_ = true;
    // Cleared before anything is noted. The notes then come from the room's own fields here, from
    // the row builders called by bindings(), and from the blocks built during the redraw.
    named_ = {};
    noteHint(room_.firstHint);
    note(room_.firstView);
    for (const auto& [key, view] : room_.resumeViews) noteObject(view);
    noteObject(room_.resumeOtherwise);
    beforeSetup();
    // Stored before bindings() and the redraw run, so room code called by them can already read
    // it.
    GameStat::set値("ステージ", room_.stage);
    Bindings all;
    if (room_.hintButton)
        all.push_back({"HELPTESTボタン", PlainHandler([this](SceneObject& me) { onTapHELPTESTボタン(me); })});
    // The room's rows follow the hint button. As bindAll keeps the first row for a name, a room
    // row for the same button would lose to the one above.
    append(all, bindings());
    bound_.clear();
    plain_.clear();
    for (const Binding& b : all) {
        // Both lists are filled from the table before binding, so they also hold names that turn
        // out to be duplicates or to have no object in the scene.
        bound_.push_back(b.objectName);
        if (std::holds_alternative<PlainHandler>(b.handler)) plain_.push_back(b.objectName);
    }
    bindAll(all);
    // Comes last, so the redraw works on a room whose handlers are already attached.
    画面描画();
}

// A bad row is logged and skipped, and the rest are still bound. A name counts as seen even if its
// object is missing, so a later row for it is reported as a duplicate.
void StageScript::bindAll(const Bindings& all) {
    std::set<std::string> seen;
    const auto self = platform::handleOf(this);
    for (const Binding& b : all) {
        // One handler per object: a second row for the same name is a fault of the room's table.
        if (!seen.insert(b.objectName).second) {
            Log::error("StageScript: 同じオブジェクトに二つ目のハンドラがあります。最初のものを残します name=" + b.objectName);
            continue;
        }
        noteObject(b.objectName);
        SceneObject* so = SceneObject::Find(b.objectName);
        if (!so) {
            Log::warning("StageScript: ハンドラを付けるオブジェクトがありません name=" + b.objectName);
            continue;
        }
        std::visit(
            [&](const auto& h) {
                using H = std::decay_t<decltype(h)>;
                // An empty std::function would throw when called. The return leaves just this
                // visitor, and the loop goes on with the next binding.
                if (!h) {
                    Log::error("StageScript: 空のハンドラです name=" + b.objectName);
                    return;
                }
                // Zones may outlive the script in a scene of another owner; a tap then does nothing.
                if constexpr (std::is_same_v<H, PlainHandler>) {
                    so->onClick([self, h](SceneObject& me) {
                        if (self.get()) h(me);
                    });
                } else {
                    // The handler is an ordinary function returning a sequence. An empty sequence
                    // is returned when the script is gone, so there is nothing to run.
                    so->onClickCoroutine([self, h](SceneObject& me) -> platform::Sequence {
                        if (!self.get()) return {};
                        return h(me);
                    });
                }
            },
            b.handler);
    }
}

// ---------------------------------------------------------------- redraw

void StageScript::画面描画() {
    // The order matters: the room starts from its first hint and first view, then each block that
    // applies is laid over that, and the wall is chosen at the end. Where two blocks touch the
    // same object, the later one wins.
    beforeHint();
    changeHint(room_.firstHint);
    applyAll(*this, room_.firstView);
    for (const RedrawBlock& b : orderedBlocks()) {
        if (!b.replay || !GameStat::get状態(savedKey(b.flag), false)) continue;
        // A block runs when its flag and each alsoNeeds key are set and no unless key is. With
        // flag A, alsoNeeds {B} and unless {C}, saved A and B replay it; saving C as well skips
        // it.
        bool holds = true;
        for (const std::string& k : b.alsoNeeds) holds = holds && GameStat::get状態(savedKey(k), false);
        for (const std::string& k : b.unless) holds = holds && !GameStat::get状態(savedKey(k), false);
        if (!holds) continue;
        // One broken block must not keep the later steps from coming back.
        try {
            b.replay();
        } catch (const std::exception& e) {
            Log::error("画面描画: ブロックが失敗しました flag=" + b.flag + " " + e.what());
        }
    }
    // The first pair whose key is saved decides the wall, so pairs for later progress belong in
    // front. With no key saved, resumeOtherwise is used; if that is empty too, the view left by
    // the steps above stays.
    if (!room_.resumeViews.empty()) {
        std::string view = room_.resumeOtherwise;
        for (const auto& [key, v] : room_.resumeViews)
            if (GameStat::get状態(savedKey(key), false)) {
                view = v;
                break;
            }
        if (!view.empty()) showWall(view);
    }
    afterRedraw();
}

// Blocks come back in story order, whatever order the room lists them in; a room without a story
// order keeps its own.
RedrawBlocks StageScript::orderedBlocks() {
    RedrawBlocks all = redrawBlocks();
    const std::vector<std::string> story = storyOrder();
    if (story.empty()) return all;
    std::map<std::string, size_t> place;
    // emplace ignores a key that is already there, so a flag listed twice in the story keeps its
    // first place.
    for (size_t i = 0; i < story.size(); ++i) place.emplace(story[i], i);
    std::vector<std::pair<size_t, size_t>> keyed;  // (story place, given place): stable by construction
    for (size_t i = 0; i < all.size(); ++i) {
        auto it = place.find(all[i].flag);
        if (it == place.end()) {
            Log::warning("StageScript: 物語の順にないブロックです flag=" + all[i].flag + " name=" + objectName());
            // A flag the story lacks gets the place just past the end. With story {A, B, C} and
            // blocks C, X, A, the pairs are (2,0), (3,1), (0,2), which sort to A, C, X.
            keyed.emplace_back(story.size(), i);
        } else {
            keyed.emplace_back(it->second, i);
        }
    }
    std::sort(keyed.begin(), keyed.end());
    RedrawBlocks ordered;
    // Each index occurs once in keyed, so moving the block out never reads a moved-from one.
    for (const auto& [p, i] : keyed) ordered.push_back(std::move(all[i]));
    return ordered;
}

// ---------------------------------------------------------------- hint

void StageScript::changeHint(const HintId& id) {
    // An id that resolves to nothing leaves the current hint and its buttons alone; rows without a
    // hint rely on this. An id of the wrong form is logged but still used.
    const auto v = id.resolve([this](const std::string& key) { return savedKey(key); });
    if (!v) return;
    if (!HintId::wellFormed(*v)) Log::warning("StageScript: ヒントIDが4桁の数字ではありません id=" + *v);
    help_str = *v;
    setActive("ヒントボタン", true);
    setActive("ヒントボタン2", true);
    // The third button is set on every change, on or off, so an id without a third hint does not
    // leave it hidden for the next id.
    setActive("ヒントボタン3", room_.noThirdHint.count(*v) == 0);
}

// For callers that may keep the function longer than the script lives: it holds a handle and does
// nothing once the script is gone.
std::function<void(const std::string&)> StageScript::hintChange() {
    return [self = platform::handleOf(this)](const std::string& id) {
        if (StageScript* me = self.get()) me->changeHint(id);
    };
}

void StageScript::onTapHELPTESTボタン(SceneObject&) {
    gamefront* f = 基礎 ? 基礎->front.get() : nullptr;
    if (f && f->ヒント画面) f->ヒント画面->ヒント画面表示(help_str);
}

// ---------------------------------------------------------------- objects, views, items

void StageScript::setActive(const std::string& name, bool b) {
    // A name not found in the scene is passed over without a log, here and in setShown, so a
    // misspelt name shows up as a step without effect.
    if (SceneObject* so = SceneObject::Find(name)) so->setアクティブ(b);
}

void StageScript::setShown(const std::string& name, bool b) {
    if (SceneObject* so = SceneObject::Find(name)) so->set表示可(b, false);
}

bool StageScript::isShown(const std::string& name) {
    SceneObject* so = SceneObject::Find(name);
    return so && so->get表示可();
}

// No item box gives the same empty string as a box with an empty selection name.
std::string StageScript::selectedItem() const {
    auto* box = 基礎 ? 基礎->itembox.get() : nullptr;
    return box ? box->選択中アイテム名 : std::string();
}

// The one-name list is made on first use and kept, so each later call for that view shares the
// same object.
std::shared_ptr<std::vector<std::string>> StageScript::orderList(const std::string& view) {
    auto& list = orderLists_[view];
    if (!list) list = std::make_shared<std::vector<std::string>>(1, view);
    return list;
}

void StageScript::showWall(const std::string& view) {
    auto* views = 基礎 ? 基礎->Views.get() : nullptr;
    if (!views) return;
    views->set順序(orderList(view));
    views->show(view, false);
}

// showTop puts the close-up over those already open, while replaceCloseUps uses show to take the
// place of the stack. The choice decides what closing it goes back to.
void StageScript::showCloseUp(const std::string& closeUp) {
    if (auto* up = 基礎 ? 基礎->UpViews.get() : nullptr) up->showTop(closeUp);
}

void StageScript::replaceCloseUps(const std::string& closeUp) {
    if (auto* up = 基礎 ? 基礎->UpViews.get() : nullptr) up->show(closeUp, false);
}

void StageScript::putItem(const std::string& x) {
    auto* box = 基礎 ? 基礎->itembox.get() : nullptr;
    if (!box) return;
    // A picture missing from the catalogue leaves the box as it was; the step goes on.
    try {
        // Just ResourceError is caught; other exceptions reach the caller. After a missing
        // picture, takeItem and combineItems still save their flags.
        box->setitem(itemName(x), itemPicture(x));
    } catch (const platform::ResourceError& e) {
        Log::error("StageScript: アイテムの画像がありません name=" + itemName(x) + " " + e.what());
    }
}

void StageScript::dropItem(const std::string& x) {
    if (auto* box = 基礎 ? 基礎->itembox.get() : nullptr) box->deleteitem(itemName(x));
}

void StageScript::moveToScene(const std::string& scene) {
    // The scene is looked up first, so an unknown name leaves the player in the current room with
    // a warning.
    if (!platform::Engine::current().findEntry(scene)) {
        Log::warning("StageScript: ビルド一覧にないシーンへは移動しません name=" + scene);
        return;
    }
    GameEnv::シーン移動(scene);
}

// ---------------------------------------------------------------- shapes

Binding StageScript::move(const Move& row) {
    noteObject(row.view);
    return {row.zone, PlainHandler([this, row](SceneObject&) {
                // The gate closes the top close-up before the wall changes. The base may be
                // missing, in which case showWall does nothing either.
                if (row.gate && 基礎) 基礎->onTap閉じるボタン(nullptr);
                showWall(row.view);
            })};
}

Binding StageScript::lookCloser(const LookCloser& row) {
    noteObject(row.closeUp);
    return {row.zone, PlainHandler([this, closeUp = row.closeUp](SceneObject&) { showCloseUp(closeUp); })};
}

// Follow-up steps are checked while the row is built, so a faulty table throws during set-up and
// not at the player's tap. Without follow-ups the take is a plain handler.
Binding StageScript::take(const Take& row) {
    noteSound("get");
    noteItem(row.item);
    noteHint(row.hint);
    noteObject(row.picture);
    for (const std::string& n : row.alsoHidden) noteObject(n);
    for (const std::string& n : row.alsoOff) noteObject(n);
    for (const std::string& n : row.alsoShown) noteObject(n);
    for (const std::string& n : row.alsoOn) noteObject(n);
    if (row.then.empty()) return {row.zone, PlainHandler([this, row](SceneObject&) { takeItem(row); })};
    std::vector<std::string> faults;
    checkSteps(row.then, "follow-up", false, faults);
    if (!faults.empty()) throw std::invalid_argument(describeFaults("take " + row.zone, faults));
    note(row.then);
    return {row.zone, SequenceHandler([this, room = platform::handleOf(this), row](SceneObject&) {
                // The handler itself is no coroutine, so the whole take is done within the tap;
                // play() then supplies the timed part.
                takeItem(row);
                return play(room, row.then);
            })};
}

// Zones go off before others come on, and pictures are hidden before others are shown, so a name
// in both lists ends on or shown. The redraw of a take keeps this order; change both together.
void StageScript::takeItem(const Take& row) {
    GameEnv::se再生("get");
    putItem(row.item);
    GameStat::set状態(savedKey(itemKey(row.item)), true);
    setActive(row.zone, false);
    for (const std::string& z : row.alsoOff) setActive(z, false);
    for (const std::string& z : row.alsoOn) setActive(z, true);
    setShown(row.picture, false);
    for (const std::string& p : row.alsoHidden) setShown(p, false);
    for (const std::string& p : row.alsoShown) setShown(p, true);
    if (row.replace) replaceCloseUps(itemName(row.item));
    else showCloseUp(itemName(row.item));
    changeHint(row.hint);
}

Bindings StageScript::combine(const Combine& row) {
    noteSound("get");
    noteHint(row.hint);
    for (const std::string& x : {row.a, row.b, row.result}) noteItem(x);
    // Each zone lies on one part's close-up and asks for the other part: the zone of a requires b,
    // and the zone of b requires a.
    return {{combineZone(row.a), PlainHandler([this, row](SceneObject&) { combineItems(row, row.b); })},
            {combineZone(row.b), PlainHandler([this, row](SceneObject&) { combineItems(row, row.a); })}};
}

void StageScript::combineItems(const Combine& row, const std::string& required) {
    auto* box = 基礎 ? 基礎->itembox.get() : nullptr;
    // A tap with the wrong item selected, or none, ends here before anything is removed or saved.
    if (!box || box->選択中アイテム名 != itemName(required)) return;
    dropItem(row.a);
    dropItem(row.b);
    if (row.zonesOff) {
        setActive(combineZone(row.a), false);
        setActive(combineZone(row.b), false);
    }
    GameEnv::se再生("get");
    putItem(row.result);
    GameStat::set状態(savedKey(combineKey(row)), true);
    // Shown, not stacked: closing the result goes back to the wall.
    replaceCloseUps(itemName(row.result));
    changeHint(row.hint);
}

// Opening resets the picture to covered each time, whatever the last visit left. After both
// handlers the uncover zone is on just while the picture is covered, and the gated zone just while
// it is uncovered.
Bindings StageScript::reveal(const Reveal& row) {
    for (const std::string& n : {row.closeUp, row.frame, row.uncover, row.gated}) noteObject(n);
    return {{row.opener, PlainHandler([this, row](SceneObject&) {
                 showCloseUp(row.closeUp);
                 setShown(row.frame, false);
                 setActive(row.uncover, true);
                 if (!row.gated.empty()) setActive(row.gated, false);
             })},
            {row.uncover, PlainHandler([this, row](SceneObject&) {
                 setShown(row.frame, true);
                 setActive(row.uncover, false);
                 if (!row.gated.empty()) setActive(row.gated, true);
             })}};
}

Binding StageScript::textPages(const TextPages& row) {
    noteSound("ok");
    for (const std::string& p : row.pages) noteObject(p);
    note(row.finishSteps);
    return {row.zone, PlainHandler([this, row](SceneObject&) { turnPage(row); })};
}

// The counter is the number of the page now showing, from 1, and the first page must already be
// visible. With three pages, taps at 1 and 2 swap pages, the tap at 3 hides the last and finishes,
// and taps from 4 on just play the sound.
void StageScript::turnPage(const TextPages& row) {
    if (!row.counter) {
        Log::error("StageScript: ページの数え値がありません zone=" + row.zone);
        return;
    }
    GameEnv::se再生("ok");
    int& k = *row.counter;
    const int n = static_cast<int>(row.pages.size());
    if (k >= 1 && k < n) {
        setShown(row.pages[k - 1], false);
        setShown(row.pages[k], true);
    } else if (n > 0 && k == n) {
        setShown(row.pages[k - 1], false);
        if (row.finish) row.finish();
        applyAll(*this, row.finishSteps);
    }
    // Counting past the last page keeps the finish from running twice. Stopping at INT_MAX avoids
    // signed overflow, which would be undefined behaviour.
    if (k < INT_MAX) ++k;
}

Binding StageScript::allClear(const AllClear& row) {
    noteSound("clear");
    if (!row.keepsMusic) noteSound(row.music);
    noteObject(row.endingView);
    if (row.immediate)
        return {row.zone, PlainHandler([this, row](SceneObject&) {
                    if (!row.keepsMusic) GameEnv::bgm停止(row.music);
                    GameEnv::se再生("clear");
                    if (基礎) 基礎->オールクリア表示();
                })};
    return {row.zone, SequenceHandler([this, row](SceneObject&) { return allClearSequence(row); })};
}

// Saves one trap as the cause and clears the others. With trap keys {a, b, c} and key b the result
// is (b, true), (a, false), (c, false).
std::vector<std::pair<std::string, bool>> StageScript::trapWrites(const std::string& key) const {
    std::vector<std::pair<std::string, bool>> out{{key, true}};
    for (const std::string& k : room_.trapKeys)
        if (k != key) out.emplace_back(k, false);
    return out;
}

// Writes given in the row replace the derived ones entirely. Without a guard the fatal steps
// follow `before` directly; with one, they become the otherwise branch of a single If step.
Steps StageScript::trapSteps(const Trap& row) const {
    Steps fatal = join({row.fatal, gameOverEnding(row.gameOverZone, row.writes.empty() ? trapWrites(row.key) : row.writes)});
    if (!row.safeWhen) return join({row.before, fatal});
    return join({row.before, {Step::when(*row.safeWhen, row.safe, std::move(fatal))}});
}

Binding StageScript::trap(const Trap& row) {
    return scripted({row.zone, trapSteps(row), {}, {}});
}

Binding StageScript::scripted(const Scripted& row) {
    std::vector<std::string> faults;
    checkSteps(row.steps, "sequence", false, faults);
    if (row.zone.empty()) faults.push_back("no zone");
    // A plain zone finishes within its tap and has no sequence that could be suspended, so a Wait
    // step is refused.
    if (row.plain)
        for (const Step& s : row.steps)
            if (s.kind == Step::Wait) faults.push_back("a plain zone cannot wait");
    if (!faults.empty()) throw std::invalid_argument(describeFaults("scripted zone " + row.zone, faults));
    note(row.steps);
    const auto room = platform::handleOf(this);
    if (row.plain)
        return {row.zone, PlainHandler([room, steps = row.steps](SceneObject&) {
                    if (StageScript* r = room.get()) applyAll(*r, steps);
                })};
    return {row.zone, SequenceHandler([room, steps = row.steps](SceneObject&) { return play(room, steps); })};
}

Bindings StageScript::gameOverZones(const std::vector<std::string>& zones) {
    Bindings out;
    for (const std::string& z : zones)
        out.push_back({z, PlainHandler([this](SceneObject&) {
                           if (基礎) 基礎->ジョイント表示_2();
                       })});
    return out;
}

// The row is taken by value because a coroutine copies its parameters into its frame; a reference
// to the caller's row could dangle after the wait.
platform::Sequence StageScript::allClearSequence(AllClear row) {
    const auto self = platform::handleOf(this);
    if (基礎) 基礎->セリフ閉じる();
    // Off at once, so a second tap cannot start the ending twice.
    setActive(row.zone, false);
    if (!row.keepsMusic) GameEnv::bgm停止(row.music);
    GameEnv::se再生("clear");
    co_await platform::waitSeconds(row.wait);
    // The room may have been torn down during the wait, so the handle is checked before any member
    // is used again.
    if (!self.get()) co_return;
    if (基礎) 基礎->onTap閉じるボタン(nullptr);
    showWall(row.endingView);
}

// ---------------------------------------------------------------- redraw blocks

RedrawBlock StageScript::replay(const Take& row) {
    // Rebuilds what takeItem leaves behind, in the same order but without the sound and the
    // close-up. The follow-up steps come last, reduced to their end state.
    Steps end{Step::put(row.item), Step::off(row.zone)};
    for (const std::string& z : row.alsoOff) end.push_back(Step::off(z));
    for (const std::string& z : row.alsoOn) end.push_back(Step::on(z));
    if (!row.picture.empty()) end.push_back(Step::hide(row.picture));
    for (const std::string& p : row.alsoHidden) end.push_back(Step::hide(p));
    for (const std::string& p : row.alsoShown) end.push_back(Step::show(p));
    if (row.hint.changes()) end.push_back(Step::hint(row.hint));
    for (Step& s : endState(row.then)) end.push_back(std::move(s));
    return block(itemKey(row.item), std::move(end));
}

RedrawBlock StageScript::replay(const Combine& row) {
    Steps end{Step::drop(row.a), Step::drop(row.b), Step::put(row.result)};
    if (row.hint.changes()) end.push_back(Step::hint(row.hint));
    return block(combineKey(row), std::move(end));
}

RedrawBlock StageScript::replay(const Scripted& row) {
    // Without a flag there is nothing to read, so the block has no replay function, and the redraw
    // skips it.
    if (row.flag.empty()) return {row.flag, {}};
    return row.redraw.empty() ? blockFrom(row.flag, row.steps) : block(row.flag, row.redraw);
}

// Steps are checked by the redraw rules and a flag is required; faults are gathered so that one
// exception reports them together. The replay holds a handle and its own copy of the steps.
RedrawBlock StageScript::block(std::string flag, Steps endSteps) {
    std::vector<std::string> faults;
    checkSteps(endSteps, "redraw", true, faults);
    if (flag.empty()) faults.push_back("a redraw without a flag to read");
    if (!faults.empty()) throw std::invalid_argument(describeFaults("redraw block " + flag, faults));
    note(endSteps);
    return {std::move(flag), [room = platform::handleOf(this), steps = std::move(endSteps)] {
                if (StageScript* r = room.get()) applyAll(*r, steps);
            }};
}

// ---------------------------------------------------------------- what the room names

void StageScript::noteObject(const std::string& name) {
    // Optional row fields may be empty, so empty names are dropped here and callers need not test
    // them.
    if (!name.empty()) named_.objects.insert(name);
}

void StageScript::noteSound(const std::string& name) {
    if (!name.empty()) named_.sounds.insert(name);
}

// An item stands for two things: the object named after it, and its picture in the box.
void StageScript::noteItem(const std::string& x) {
    if (x.empty()) return;
    noteObject(itemName(x));
    named_.pictures.insert(itemPicture(x));
}

void StageScript::note(const Steps& steps) {
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::Show:
            case Step::Hide:
            case Step::On:
            case Step::Off:
            case Step::ShowTop:
            case Step::Replace:
            case Step::Wall: noteObject(s.name); break;
            case Step::Sound:
            case Step::Music:
            case Step::MusicOff: noteSound(s.name); break;
            case Step::Put:
            case Step::Drop: noteItem(s.name); break;
            case Step::MoveScene: named_.scenes.insert(s.name); break;
            case Step::Hint: noteHint(s.hintId); break;
            case Step::If:
                // Which branch runs is known only at the tap, so the condition and both branches
                // are noted.
                if (s.test) noteCondition(*s.test);
                if (s.then) note(*s.then);
                if (s.otherwise) note(*s.otherwise);
                break;
            default: break;
        }
    }
}

void StageScript::noteCondition(const Condition& c) {
    if (c.kind == Condition::Shown) noteObject(c.name);
    if (c.kind == Condition::Selected) noteItem(c.name);
    // A condition may be made of parts, so names are collected at each level.
    for (const Condition& p : c.parts) noteCondition(p);
}

void StageScript::append(Bindings& out, Bindings more) {
    for (Binding& b : more) out.push_back(std::move(b));
}

void StageScript::append(Bindings& out, Binding one) { out.push_back(std::move(one)); }

}  // namespace stagekit
