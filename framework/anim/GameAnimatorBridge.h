#pragma once
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/Element.h"
#include "platform/Handle.h"
#include "platform/Sequence.h"

namespace com::zelkora::adv {

// Actions to run once the animation started by a trigger reaches an event.
class Animation情報 {
public:
    using Action = std::function<void()>;

    std::queue<Action> actions;
    std::string トリガー名;
    std::string clip名;
    std::string イベント名;

    Animation情報(std::string _トリガー名, std::string _イベント名);
    explicit Animation情報(std::string _トリガー名);  // runs at the event "finish"
    virtual ~Animation情報() = default;

    std::string name() const { return トリガー名 + "_" + イベント名; }
    // Empties the queue, then queues the given actions in order.
    Animation情報& setアニメアクション(Action action);
    Animation情報& setアニメアクション(const std::vector<Action>& list);
    // The next action off the queue; an empty action when the queue is empty.
    Action getアニメアクション();
    int キュー数() const { return static_cast<int>(actions.size()); }
    virtual std::string ToString() const;
};

// The same data, filled only through its fields.
class Animationアクション情報 {
public:
    std::queue<std::function<void()>> actions;
    std::string トリガー名;
    std::string clip名;
    std::string イベント名;

    std::string name() const { return トリガー名 + "_" + イベント名; }
};

// Runs queued actions when the element's animation reaches an event: one action a frame.
class GameAnimatorBridge : public platform::Component, public platform::AnimationEventReceiver {
public:
    std::map<std::string, std::shared_ptr<Animation情報>> infolist;
    platform::Handle<platform::Animator> _animator;

    // Registers the info under its name (a second of the same name replaces the first) and fires
    // its trigger.
    GameAnimatorBridge& playアニメーション(std::shared_ptr<Animation情報> info);
    void onCallbackアニメーションRaw(const std::string& イベント名, const std::string& アニメーション名);
    // The same, with the first clip now playing on the animator's layer 0.
    void onCallbackアニメーション(const std::string& イベント名);

    // The bridge of the active element of that name, or null.
    static GameAnimatorBridge* Find(const std::string& objname);
    virtual std::string ToString() const;

    // The element's animator, looked up on first use; null (and an info log) when it has none.
    platform::Animator* animator();

    void onAnimationEvent(const std::string& name) override { onCallbackアニメーション(name); }
    std::shared_ptr<platform::Component> clone() const override;  // a copy starts with no infos

private:
    platform::Sequence 実行(std::shared_ptr<Animation情報> info);
};

}  // namespace com::zelkora::adv

// Tells the element's bridge "finish" once the state's clip has played through after each entry.
class AnimationStateCheck : public platform::StateHook {
public:
    bool checking = false;

    void onStateEnter(platform::Animator& animator, const platform::AnimatorStateInfo& info, int layerIndex) override;
    void onStateUpdate(platform::Animator& animator, const platform::AnimatorStateInfo& info, int layerIndex) override;
    std::shared_ptr<platform::StateHook> clone() const override;
};
