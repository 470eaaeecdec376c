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
#include "stages/template/Shapes.h"

namespace stagekit {

// What one room is, beyond its tables.
struct RoomInfo {
    std::string stage;                  // written under "ステージ" at set-up: "0" for st0
    std::string itemFolder;             // item pictures are "Images/Stage/" + this + "itm_" + X
    std::string firstHint;              // the id each redraw starts from: "1001" in st0
    std::set<std::string> noThirdHint;  // ids with no third hint: "ヒントボタン3" goes off for them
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
    using Change = std::function<void()>;

    gamebase* 基礎 = nullptr;
    std::string help_str;  // the hint id of the step the player is on

    explicit StageScript(RoomInfo room);

    void awake() override;

    // Run by the base's completion action, once per scene load; any other call is refused.
    void setup();
    void 画面描画();
    void onTapHELPTESTボタン(SceneObject& me);

    const RoomInfo& room() const { return room_; }
    bool isSetUp() const { return setUp_; }

    // --- the hint id: every change makes the first two hint buttons active and the third
    // active unless the room lists the id.
    void changeHint(const HintId& id);
    // For the locks, which hand over the id they set.
    std::function<void(const std::string&)> hintChange();

    // --- names of an item X
    static std::string itemName(const std::string& x) { return "z_itm_" + x; }
    static std::string itemKey(const std::string& x) { return "itm_" + x; }
    static std::string combineZone(const std::string& x) { return "透明_z_itm_" + x; }
    std::string itemPicture(const std::string& x) const { return "Images/Stage/" + room_.itemFolder + "itm_" + x; }

    // --- what handlers and blocks do, by object name; a name that is not found changes nothing
    void setActive(const std::string& name, bool b);
    void setShown(const std::string& name, bool b);  // the picture only: tappability stays
    void showWall(const std::string& view);          // the view's one-name order list, then show
    void showCloseUp(const std::string& closeUp);    // stacked over whatever shows
    void putItem(const std::string& x);
    void dropItem(const std::string& x);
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

    // The shapes' steps, for timed sequences that do the same and more.
    void takeItem(const Take& row);
    void combineItems(const Combine& row, const std::string& required);
    void turnPage(const TextPages& row);
    platform::Sequence allClearSequence(AllClear row);

    // --- redraw blocks: the end state of a take or a combine, and blocks written as changes
    RedrawBlock replay(const Take& row);
    RedrawBlock replay(const Combine& row);
    static RedrawBlock block(std::string flag, std::vector<Change> changes);
    Change on(std::string name);
    Change off(std::string name);
    Change show(std::string name);
    Change hide(std::string name);
    Change put(std::string item);
    Change drop(std::string item);
    Change hint(HintId id);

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

    // Room hooks around the fixed order; all optional.
    virtual void beforeSetup() {}   // before "ステージ" is written (stage 1 shows its first view here)
    virtual void beforeHint() {}    // first in the redraw (stage 1 starts its music here)
    virtual void firstView() {}     // after the first hint id (st0's opening or first wall)
    virtual void afterRedraw() {}   // after the blocks (rooms with traps pick the view)

    // st0's first view: the wall with its music once the opening is over, else the opening.
    void openingOrWall(const std::string& doneFlag, const std::string& music, const std::string& wall,
                       const std::string& opening);

private:
    RoomInfo room_;
    bool baseReady_ = false;
    bool setUp_ = false;
    std::map<std::string, std::shared_ptr<std::vector<std::string>>> orderLists_;

    void bindAll(const Bindings& all);
    Bindings bindingsOf(const Move& r) { return {move(r)}; }
    Bindings bindingsOf(const LookCloser& r) { return {lookCloser(r)}; }
    Bindings bindingsOf(const Take& r) { return {take(r)}; }
    Bindings bindingsOf(const Combine& r) { return combine(r); }
    Bindings bindingsOf(const Reveal& r) { return reveal(r); }
    Bindings bindingsOf(const TextPages& r) { return {textPages(r)}; }
    Bindings bindingsOf(const AllClear& r) { return {allClear(r)}; }
};

}  // namespace stagekit
