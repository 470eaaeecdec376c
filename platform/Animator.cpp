/*
 * Runs a state machine one step per update, timed by the engine's clock. The first update enters
 * the first state; later ones either follow one queued trigger or advance the current state, which
 * fires the clip events passed since the last step and may leave for the state named in exitTo.
 * Hooks hear of entering, updating and leaving, while events go to the receivers on the same
 * element and then to onEvent. Standard exceptions from any of these are logged and do not stop
 * the animator.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace platform {

namespace {
// The clock is a sum of frame steps and clip times are floats; without this slack a clip or an
// event that falls on a frame would land a frame late.
constexpr double kEps = 1e-6;
}  // namespace

void Animator::addState(AnimatorState s) {
    // Replaced in place, so current_, which is an index, still points at the state of that name.
    if (auto i = indexOf(s.name)) {
        states_[*i] = std::move(s);
        return;
    }
    states_.push_back(std::move(s));
}

void Animator::addTransition(const std::string& trigger, const std::string& toState) {
    // A trigger has one target, and a later call replaces it. Whether the target state exists is
    // only checked when the trigger is taken.
    for (auto& t : transitions_)
        if (t.first == trigger) {
            t.second = toState;
            return;
        }
    transitions_.emplace_back(trigger, toState);
}

bool Animator::hasTrigger(const std::string& name) const {
    return std::any_of(transitions_.begin(), transitions_.end(), [&](auto& t) { return t.first == name; });
}

void Animator::setTrigger(const std::string& name) {
    if (!hasTrigger(name)) {
        Log::warning("animator on " + objectName() + " has no trigger " + name);
        return;
    }
    // A trigger already waiting is not queued twice. Waiting ones are taken in the order they were
    // set, at most one per update.
    if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end()) triggers_.push_back(name);
}

AnimatorState* Animator::findState(const std::string& name) {
    auto i = indexOf(name);
    return i ? &states_[*i] : nullptr;
}

std::optional<size_t> Animator::indexOf(const std::string& name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return i;
    return std::nullopt;
}

AnimatorStateInfo Animator::currentState(int layer) const {
    AnimatorStateInfo info;
    // Only layer 0 exists; another layer, or an animator not yet updated, gets the default info.
    if (layer != 0 || !current_) return info;
    const AnimatorState& s = states_[*current_];
    info.name = s.name;
    // A state without a clip counts as one second long, which is also how long it lasts before
    // exitTo is followed.
    info.length = s.clip ? s.clip->length : 1.0f;
    info.loop = s.clip && s.clip->loop;
    // The value runs on past 1: 3 seconds into a clip of 2 gives 1.5. A clip of no length counts
    // as finished.
    double t = info.length > 0 ? time_ / info.length : 1.0;
    // Snaps to a whole round: 0.9999999 becomes 1, so the exit test in advance passes on this
    // frame and not the next.
    if (const double whole = std::round(t); std::abs(t - whole) < kEps) t = whole;
    info.normalizedTime = static_cast<float>(t);
    return info;
}

std::vector<AnimatorClipInfo> Animator::currentClips(int layer) const {
    if (layer != 0 || !current_ || !states_[*current_].clip) return {};
    const AnimationClip& c = *states_[*current_].clip;
    return {{c.name, c.length, 1.0f}};
}

void Animator::update() {
    if (states_.empty()) return;
    const double now = Engine::current().time();
    if (!current_) {
        enter(0, now);
        // A trigger set before the first update is followed at once, after the first state has
        // been entered and its enter hooks called.
        takeTrigger(now);
        return;
    }
    // After a switch the new state waits for the next update to advance; if the trigger led
    // nowhere, the current state advances as usual.
    if (takeTrigger(now)) return;
    advance(now);
}

bool Animator::takeTrigger(double now) {
    if (triggers_.empty()) return false;
    const std::string trigger = triggers_.front();
    // Removed before the lookup, so a trigger that leads to no state cannot block those behind it.
    triggers_.erase(triggers_.begin());
    for (auto& t : transitions_) {
        if (t.first != trigger) continue;
        auto target = indexOf(t.second);
        if (!target) {
            Log::warning("animator on " + objectName() + ": trigger " + trigger + " leads to no state " + t.second);
            return false;
        }
        enter(*target, now);
        return true;
    }
    return false;
}

template <class F>
void Animator::tellHooks(size_t index, F call) {
    // A copy: a hook may change the states while it runs.
    const auto hooks = states_[index].hooks;
    const AnimatorStateInfo info = currentState();
    for (auto& h : hooks) {
        if (!h) continue;
        // Caught per hook, so one that fails does not keep the rest from being called.
        try {
            call(*h, info);
        } catch (const std::exception& e) {
            Log::error("animation state hook failed on " + objectName() + ": " + e.what());
        }
    }
}

void Animator::enter(size_t index, double now) {
    // Told before current_ changes, so the info still describes the state being left.
    if (current_) tellHooks(*current_, [&](StateHook& h, const AnimatorStateInfo& i) { h.onStateExit(*this, i, 0); });
    current_ = index;
    enteredAt_ = now;
    time_ = 0;
    tellHooks(index, [&](StateHook& h, const AnimatorStateInfo& i) { h.onStateEnter(*this, i, 0); });
    if (!states_[index].clip) return;
    const auto events = states_[index].clip->events;
    // Events at time 0 belong here: advance fires only what lies after the previous time, which
    // starts at 0, and would pass them over in the first round.
    for (auto& e : events)
        if (e.time <= 0) fire(e.name);
}

void Animator::advance(double now) {
    const size_t index = *current_;
    const double prev = time_;
    time_ = now - enteredAt_;
    if (const auto clip = states_[index].clip; clip && clip->length > 0) {
        auto events = clip->events;
        // The sort is stable, so events at the same time fire in the order the clip lists them.
        std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
        const double len = clip->length;
        // A looping clip passes its events again on each round; one that holds passes them once.
        const long first = clip->loop ? static_cast<long>(std::floor(prev / len)) : 0;
        const long last = clip->loop ? static_cast<long>(std::floor((time_ + kEps) / len)) : 0;
        // For a looping clip of length 1 with an event at 0.25, a step from 0.9 to 1.3 covers
        // rounds 0 and 1: 0.25 is already behind, 1.25 lies within and fires.
        for (long k = first; k <= last; ++k)
            for (auto& e : events) {
                if (!clip->loop && e.time > len + kEps) continue;
                const double at = k * len + e.time;
                // The lower bound is open and the upper closed, so an event exactly on a frame
                // fires in that frame and not again in the next.
                if (at > prev + kEps && at <= time_ + kEps) fire(e.name);
            }
    }
    tellHooks(index, [&](StateHook& h, const AnimatorStateInfo& i) { h.onStateUpdate(*this, i, 0); });
    const std::string exitTo = states_[index].exitTo;
    // Looping is not asked about, so a looping clip with an exitTo leaves after its first round.
    if (!exitTo.empty() && currentState().normalizedTime >= 1) {
        if (auto next = indexOf(exitTo)) enter(*next, now);
        else Log::warning("animator on " + objectName() + ": state " + states_[index].name + " exits to no state " + exitTo);
    }
}

void Animator::fire(const std::string& name) {
    // A copy of the list, as a receiver may add or remove components while it handles the event.
    const auto components = element().components();
    for (auto& c : components) {
        auto* r = dynamic_cast<AnimationEventReceiver*>(c.get());
        if (!r) continue;
        try {
            r->onAnimationEvent(name);
        } catch (const std::exception& e) {
            Log::error("animation event " + name + " failed on " + objectName() + ": " + e.what());
        }
    }
    if (!onEvent) return;
    try {
        // Called through a copy, so the listener may replace onEvent while it runs.
        auto listener = onEvent;
        listener(name);
    } catch (const std::exception& e) {
        Log::error("animation event " + name + " failed on " + objectName() + ": " + e.what());
    }
}

std::shared_ptr<Component> Animator::clone() const {
    // The current state, its time and the waiting triggers are not carried over, so the copy
    // begins at its first state.
    auto c = std::make_shared<Animator>();
    for (auto s : states_) {
        std::vector<std::shared_ptr<StateHook>> hooks;
        for (auto& h : s.hooks)
            if (h)
                if (auto k = h->clone()) hooks.push_back(std::move(k));
        s.hooks = std::move(hooks);
        c->states_.push_back(std::move(s));
    }
    c->transitions_ = transitions_;
    c->onEvent = onEvent;
    return c;
}

}  // namespace platform
