#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Handle.h"
#include "platform/Sequence.h"
#include "stages/template/HintId.h"

// The one step language of a room: everything timed in a room (dial confirms, keypad checks, item
// uses, machines, traps, endings) is a list of steps run in order by one interpreter, and the redraw
// of a step is what its steps leave behind.

namespace stagekit {

class StageScript;

inline const char* const kCloseButton = "閉じるボタン";

// n in decimal, zero-padded to width digits (negative numbers as they are).
inline std::string padded(int n, int width) {
    std::string s = std::to_string(n);
    if (n >= 0 && static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    return s;
}

// A test that a branch reads when it is reached.
struct Condition {
    enum Kind { Selected, Flag, Shown, All };
    Kind kind = Flag;
    std::string name;  // bare item name, saved key, or picture
    bool negate = false;
    std::vector<Condition> parts = {};  // All: every one of them holds

    static Condition selected(std::string item) { return {Selected, std::move(item), false}; }
    static Condition flag(std::string key) { return {Flag, std::move(key), false}; }
    static Condition shown(std::string picture) { return {Shown, std::move(picture), false}; }
    // Two things at once, read together: an item selected while a picture shows, say.
    static Condition both(Condition a, Condition b) { return {All, {}, false, {std::move(a), std::move(b)}}; }
    Condition operator!() const { return {kind, name, !negate, parts}; }
    bool holds(StageScript& room) const;
    bool operator==(const Condition&) const = default;
};

struct Step;
using Steps = std::vector<Step>;

struct Step {
    enum Kind {
        Show, Hide, On, Off,             // a picture shown or hidden; an object switched on or off
        ShowTop, Replace, Close,         // close-ups: push, replace the stack, close the top one
        Wall,                            // a move to a wall (its one-name order list, then show)
        Sound, Music, MusicOff, Wait,
        Store, Unstore, Value,           // a key saved true, false, or a text
        Put, Drop,                       // an item into or out of the box (bare name)
        Hint,                            // a new hint id, with the hint-button update
        If,                              // a branch on a condition
        CloseLine, ClearRecord, AllClear, RetryScreen, JointScreen,  // the stage base's operations
        MoveScene,                       // the game moves on to another scene (a room's ending)
    };
    Kind kind = Show;
    std::string name;
    std::string text = {};    // Value
    double seconds = 0;       // Wait
    bool keepButton = false;  // ShowTop, Replace, Close: false switches "閉じるボタン" off right after
    HintId hintId = {};       // Hint
    std::shared_ptr<const Condition> test = {};  // If
    std::shared_ptr<const Steps> then = {}, otherwise = {};

    static Step show(std::string n) { return make(Show, std::move(n)); }
    static Step hide(std::string n) { return make(Hide, std::move(n)); }
    static Step on(std::string n) { return make(On, std::move(n)); }
    static Step off(std::string n) { return make(Off, std::move(n)); }
    // Pushing or replacing a close-up brings the close button back; these switch it off again at
    // once, so the player stays on the pictures. The *KeepingButton forms leave it as the base sets it.
    static Step showTop(std::string closeUp) { return make(ShowTop, std::move(closeUp)); }
    static Step showTopKeepingButton(std::string closeUp) { return keeping(ShowTop, std::move(closeUp)); }
    static Step replace(std::string closeUp) { return make(Replace, std::move(closeUp)); }
    static Step replaceKeepingButton(std::string closeUp) { return keeping(Replace, std::move(closeUp)); }
    static Step close() { return make(Close, {}); }
    static Step closeKeepingButton() { return keeping(Close, {}); }
    static Step wall(std::string view) { return make(Wall, std::move(view)); }
    static Step sound(std::string n) { return make(Sound, std::move(n)); }
    static Step music(std::string n) { return make(Music, std::move(n)); }
    static Step musicOff(std::string n) { return make(MusicOff, std::move(n)); }
    static Step wait(double s) {
        Step x = make(Wait, {});
        x.seconds = s;
        return x;
    }
    static Step store(std::string key) { return make(Store, std::move(key)); }
    static Step unstore(std::string key) { return make(Unstore, std::move(key)); }
    static Step value(std::string key, std::string v) {
        Step x = make(Value, std::move(key));
        x.text = std::move(v);
        return x;
    }
    static Step put(std::string item) { return make(Put, std::move(item)); }
    static Step drop(std::string item) { return make(Drop, std::move(item)); }
    // A fixed id keeps its text in name, so rows compare; a rule compares by kind alone.
    static Step hint(HintId id);
    static Step when(Condition c, Steps then, Steps otherwise = {});
    static Step closeLine() { return make(CloseLine, {}); }
    static Step clearRecord() { return make(ClearRecord, {}); }
    static Step allClear() { return make(AllClear, {}); }
    static Step retryScreen() { return make(RetryScreen, {}); }
    static Step jointScreen() { return make(JointScreen, {}); }
    static Step scene(std::string sceneName) { return make(MoveScene, std::move(sceneName)); }

    bool operator==(const Step& o) const;

private:
    static Step make(Kind k, std::string n) {
        Step x;
        x.kind = k;
        x.name = std::move(n);
        return x;
    }
    static Step keeping(Kind k, std::string n) {
        Step x = make(k, std::move(n));
        x.keepButton = true;
        return x;
    }
};

// Building rows: a run of frames place + "_ani" + two digits from `from`, each shown and then
// waited for; the frame names alone; a list of names each shown, hidden, switched on or off.
Steps frames(const std::string& place, int from, std::initializer_list<double> waits);
std::vector<std::string> frameNames(const std::string& place, int from, int to);
Steps showAll(const std::vector<std::string>& names);
Steps hideAll(const std::vector<std::string>& names);
Steps onAll(const std::vector<std::string>& names);
Steps offAll(const std::vector<std::string>& names);
Steps join(std::initializer_list<Steps> parts);

// The end of every fatal sequence: the game-over zone on, the close button kept off, then the trap
// keys written in the order given.
Steps gameOverEnding(const std::string& zone, const std::vector<std::pair<std::string, bool>>& writes);

// The steps in order on the calling sequence; ends early if the room is gone.
platform::Sequence play(platform::Handle<StageScript> room, Steps steps);
// One step now; a wait does nothing here.
void apply(StageScript& room, const Step& step);
// Every step at once, without waiting.
void applyAll(StageScript& room, const Steps& steps);

// What steps leave behind, for a redraw: the switches, pictures, items and hint ids, in order,
// without waits, sounds, music, close-ups, moves, saving or the base's screens. A branch stays a
// branch and is decided when the redraw reads it. The close button is the shell's, never redrawn.
Steps endState(const Steps& steps);

// What is wrong with steps, one text per fault, each starting with `what`; a redraw may hold only
// what endState keeps.
void checkSteps(const Steps& steps, const std::string& what, bool redraw, std::vector<std::string>& out);
// The faults joined after a heading, for the exceptions of rows that are refused.
std::string describeFaults(const std::string& heading, const std::vector<std::string>& faults);

}  // namespace stagekit
