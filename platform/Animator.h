#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Element.h"

namespace platform {

class Animator;

struct AnimationEvent {
    float time = 0;  // seconds into the clip
    std::string name;
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds of one play-through
    bool loop = false;
    std::vector<AnimationEvent> events;
};

struct AnimatorClipInfo {
    std::string clipName;
    float length = 0;
    float weight = 1;
};

struct AnimatorStateInfo {
    std::string name;  // empty when no state has been entered
    float length = 0;
    // Play-throughs so far: 1 once the clip has played once; it keeps growing after that.
    float normalizedTime = 0;
    bool loop = false;
};

// Behaviour attached to a state: told when the state is entered, on each later update in it, and
// when it is left.
class StateHook {
public:
    virtual ~StateHook() = default;
    virtual void onStateEnter(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    virtual void onStateUpdate(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    virtual void onStateExit(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    // For copies of the animator; null leaves the hook out of the copy.
    virtual std::shared_ptr<StateHook> clone() const { return nullptr; }
};

// A component that hears the animation events of the animator on its element.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void onAnimationEvent(const std::string& name) = 0;
};

struct AnimatorState {
    std::string name;
    std::optional<AnimationClip> clip;  // none: plays nothing for 1 s
    std::string exitTo;                  // entered after one play-through, when given
    std::vector<std::shared_ptr<StateHook>> hooks;
};

// The animation state machine, one layer (0): states with clips, transitions from any state by
// trigger, time from the engine clock. The first update enters the default state; a trigger is
// taken by the next update (one a frame) and the state it leads to is entered at time 0; every
// later update moves the time on, fires the clip's events passed over, then tells the hooks.
class Animator : public Component {
public:
    // The first state added is the default one; a state of a name already there replaces it.
    void addState(AnimatorState s);
    void addTransition(const std::string& trigger, const std::string& toState);
    // Unknown triggers are a warning and change nothing.
    void setTrigger(const std::string& name);
    bool hasTrigger(const std::string& name) const;
    AnimatorState* findState(const std::string& name);
    const std::vector<AnimatorState>& states() const { return states_; }

    AnimatorStateInfo currentState(int layer = 0) const;
    // The clips now playing on a layer; empty before the first update, for a state without a
    // clip, and for any layer other than 0.
    std::vector<AnimatorClipInfo> currentClips(int layer = 0) const;

    // Hears every animation event, after the receivers on the element.
    std::function<void(const std::string&)> onEvent;

    void update() override;
    std::shared_ptr<Component> clone() const override;  // the state machine, not where it is

private:
    bool takeTrigger(double now);
    void enter(size_t index, double now);
    void advance(double now);
    void fire(const std::string& name);
    template <class F>
    void tellHooks(size_t index, F call);
    std::optional<size_t> indexOf(const std::string& name) const;

    std::vector<AnimatorState> states_;
    std::vector<std::pair<std::string, std::string>> transitions_;  // trigger -> state
    std::vector<std::string> triggers_;                             // set and not yet taken
    std::optional<size_t> current_;
    double enteredAt_ = 0;
    double time_ = 0;  // seconds in the current state
};

}  // namespace platform
