#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Element.h"
#include "platform/Sequence.h"
#include "shell/stage/gamebase.h"
#include "stages/template/Handler.h"
#include "stages/template/HintId.h"
#include "stages/template/LockAnswer.h"
#include "stages/template/Shapes.h"
#include "stages/template/Step.h"

namespace stagekit {

// What one room is, beyond its tables.
struct RoomInfo {
    std::string stage = {};                  // written under "ステージ" at set-up: "0" for st0
    std::string itemFolder = {};             // item pictures are "Images/Stage/" + this + "itm_" + X
    std::string firstHint = {};              // the id each redraw starts from: "1001" in st0
    std::set<std::string> noThirdHint = {};  // ids with no third hint: "ヒントボタン3" goes off for them
    Steps firstView = {};               // after the first hint id: the opening or the first wall
    // Rooms with traps: the game-over keys in the room's own order, and the view each one reopens
    // the room at, the first key that is set deciding; otherwise (may be empty) when none is.
    std::vector<std::pair<std::string, std::string>> resumeViews = {};
    std::string resumeOtherwise = {};
    std::vector<std::string> trapKeys = {};  // written by every game over: its own true, the others false
    bool hintButton = true;                  // false: no "HELPTESTボタン" is bound (the quizzes have none)
    // Items that share another's picture (guns told apart by name alone): bare name -> that item.
    std::map<std::string, std::string> sharedPictures = {};
    // Keys that another stage also uses for its own steps: this room stores and reads each as its
    // scene name and a dot before the key ("st3.ex1_err"), so no stage replays another's progress.
    std::set<std::string> sharedKeys = {};

    // The key as the saved state holds it for this room; the scene is "st" + stage.
    std::string savedKey(const std::string& key) const {
        return sharedKeys.count(key) ? "st" + stage + "." + key : key;
    }
};

// The base of a room's stage script. It adds the stage base to its own element, sets itself up
// once the base has found the shared scenes, binds every zone of the room's table to its one
// handler, and redraws the room from the saved flags block by block in story order.
//
// A room derives from it, hands its RoomInfo to the constructor and supplies two tables:
// bindings() (built from the shape rows below and its locks' bindings) and redrawBlocks().
class StageScript : public platform::Component {
public:
    using SceneObject = com::zelkora::adv::SceneObject;

    gamebase* 基礎 = nullptr;
    std::string help_str;  // the hint id of the step the player is on

    explicit StageScript(RoomInfo room);
    ~StageScript() override;
    // Every room script that exists now, oldest first: a look for the room on screen need not walk
    // the whole tree.
    static const std::vector<StageScript*>& existing();

    void awake() override;

    // Run by the base's completion action, once per scene load; any other call is refused.
    void setup();
    void 画面描画();
    void onTapHELPTESTボタン(SceneObject& me);

    const RoomInfo& room() const { return room_; }
    bool isSetUp() const { return setUp_; }
    // Every key the room stores or reads goes through this (RoomInfo::sharedKeys).
    std::string savedKey(const std::string& key) const { return room_.savedKey(key); }

    // --- the hint id: every change makes the first two hint buttons active and the third
    // active unless the room lists the id.
    virtual void changeHint(const HintId& id);
    // For the locks, which hand over the id they set.
    std::function<void(const std::string&)> hintChange();

    // --- names of an item X
    static std::string itemName(const std::string& x) { return "z_itm_" + x; }
    static std::string itemKey(const std::string& x) { return "itm_" + x; }
    static std::string combineZone(const std::string& x) { return "透明_z_itm_" + x; }
    static std::string combineKey(const Combine& c) { return c.key.empty() ? itemKey(c.result) : c.key; }
    std::string itemPicture(const std::string& x) const {
        const auto shared = room_.sharedPictures.find(x);
        return "Images/Stage/" + room_.itemFolder + "itm_" + (shared == room_.sharedPictures.end() ? x : shared->second);
    }

    // --- what handlers and blocks do, by object name; a name that is not found changes nothing
    static void setActive(const std::string& name, bool b);
    static void setShown(const std::string& name, bool b);  // the picture only: tappability stays
    static bool isShown(const std::string& name);           // false for a name that is not found
    void showWall(const std::string& view);          // the view's one-name order list, then show
    void showCloseUp(const std::string& closeUp);    // stacked over whatever shows
    void replaceCloseUps(const std::string& closeUp);  // the stack emptied, then this one shown
    std::string selectedItem() const;                  // the box's selection, "z_itm_" + X, or empty
    void putItem(const std::string& x);
    void dropItem(const std::string& x);
    // The scene in place of this room's; a scene the build does not hold is logged and the room
    // stays (a later stage built apart), since the room check holds every name to the build list.
    static void moveToScene(const std::string& scene);
    // The one-name order list of a wall view, the same list each time.
    std::shared_ptr<std::vector<std::string>> orderList(const std::string& view);

    // --- the handler shapes, one binding per zone
    Binding move(const Move& row);
    Binding lookCloser(const LookCloser& row);
    Binding take(const Take& row);
    Bindings combine(const Combine& row);  // both parts' zones
    Bindings reveal(const Reveal& row);    // the opener and the uncover zone
    Binding textPages(const TextPages& row);
    Binding allClear(const AllClear& row);
    Binding trap(const Trap& row);
    Binding scripted(const Scripted& row);
    Bindings gameOverZones(const std::vector<std::string>& zones);  // each opens the retry screen

    // The writes of a game over whose own key is `key`: it true, then the room's other trap keys false.
    std::vector<std::pair<std::string, bool>> trapWrites(const std::string& key) const;
    // The steps of a trap: the guard read at the first step, then the safe action or the fatal one.
    Steps trapSteps(const Trap& row) const;

    // The shapes' steps, for timed sequences that do the same and more.
    void takeItem(const Take& row);
    void combineItems(const Combine& row, const std::string& required);
    void turnPage(const TextPages& row);
    platform::Sequence allClearSequence(AllClear row);

    // --- redraw blocks: the end state of a take, a combine or a scripted zone, and blocks whose
    // end state is written out; both throw std::invalid_argument on steps a redraw cannot hold.
    RedrawBlock replay(const Take& row);
    RedrawBlock replay(const Combine& row);
    RedrawBlock replay(const Scripted& row);
    RedrawBlock block(std::string flag, Steps endSteps);   // the steps as written
    RedrawBlock blockFrom(std::string flag, const Steps& steps) { return block(std::move(flag), endState(steps)); }

    // --- what the room names, for the room check: every object, sound and picture that its tables,
    // steps and locks can touch, noted as the shapes and locks are built in each set-up.
    struct Named {
        std::set<std::string> objects, sounds, pictures;
        std::set<std::string> scenes = {};  // scenes its steps move to
        std::vector<LockAnswer> locks = {};  // every lock built in the set-up, in build order
        std::set<std::string> hints = {};    // every hint id it can set: its first one, its steps' and rows'
    };
    const Named& named() const { return named_; }
    // The rows of the last set-up's binding table, in order ("HELPTESTボタン" first where the room
    // has it), and those of them bound to a plain handler.
    const std::vector<std::string>& boundZones() const { return bound_; }
    const std::vector<std::string>& plainZones() const { return plain_; }
    void note(const Steps& steps);
    void noteObject(const std::string& name);
    void noteSound(const std::string& name);
    void noteItem(const std::string& x);  // its box name and close-up, and its picture
    void noteCondition(const Condition& c);
    void noteLock(LockAnswer lock) { named_.locks.push_back(std::move(lock)); }
    void noteHint(const HintId& id) { named_.hints.insert(id.canGive().begin(), id.canGive().end()); }

    // The redraw blocks in the order the redraw runs them: by the story order, a flag's blocks in
    // the order the room gave them; blocks whose flag the story lacks come last (and are logged).
    RedrawBlocks orderedBlocks();

    template <class Rows>
    Bindings each(const Rows& rows) {
        Bindings out;
        for (const auto& r : rows) append(out, bindingsOf(r));
        return out;
    }
    static void append(Bindings& out, Bindings more);
    static void append(Bindings& out, Binding one);

protected:
    // The room's tables, asked for once per scene load, bindings() first: locks built there
    // (they need 基礎 and the room's element) can give their redraw blocks afterwards.
    virtual Bindings bindings() = 0;
    virtual RedrawBlocks redrawBlocks() = 0;
public:
    // The saved flags of the room's steps, in story order, stated once; empty: the blocks run in
    // the order redrawBlocks() gives them.
    virtual std::vector<std::string> storyOrder() const { return {}; }
    // Groups of story flags of which play sets one at most: steps that are ways around each other
    // (either bulb first into the lamp). A story begun at a step takes the first of each group.
    virtual std::vector<std::vector<std::string>> storyAlternatives() const { return {}; }

protected:
    // Room hooks around the fixed order; all optional.
    virtual void beforeSetup() {}   // before "ステージ" is written (stage 1 shows its first view here)
    virtual void beforeHint() {}    // first in the redraw (stage 1 starts its music here)
    virtual void afterRedraw() {}   // after the blocks and the resume view

private:
    RoomInfo room_;
    bool baseReady_ = false;
    bool setUp_ = false;
    std::map<std::string, std::shared_ptr<std::vector<std::string>>> orderLists_;
    Named named_;
    std::vector<std::string> bound_, plain_;

    void bindAll(const Bindings& all);
    Bindings bindingsOf(const Move& r) { return {move(r)}; }
    Bindings bindingsOf(const LookCloser& r) { return {lookCloser(r)}; }
    Bindings bindingsOf(const Take& r) { return {take(r)}; }
    Bindings bindingsOf(const Combine& r) { return combine(r); }
    Bindings bindingsOf(const Reveal& r) { return reveal(r); }
    Bindings bindingsOf(const TextPages& r) { return {textPages(r)}; }
    Bindings bindingsOf(const AllClear& r) { return {allClear(r)}; }
    Bindings bindingsOf(const Trap& r) { return {trap(r)}; }
    Bindings bindingsOf(const Scripted& r) { return {scripted(r)}; }
};

}  // namespace stagekit
