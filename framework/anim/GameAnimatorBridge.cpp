/*
 * Runs queued actions when an animation reaches an event. playアニメーション files an info in infolist
 * under trigger name plus event name and fires the trigger. The event comes back from the animator
 * through onAnimationEvent, or from AnimationStateCheck as "finish", and is looked up under clip
 * name plus event name. The actions therefore run only when the clip is named like the trigger. A
 * match starts 実行, which works through the queue and then drops the info from the map.
 */
#include "framework/anim/GameAnimatorBridge.h"

#include "framework/scene/FindActive.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace com::zelkora::adv {

using platform::Log;

// ---------------------------------------------------------------- Animation情報

Animation情報::Animation情報(std::string _トリガー名, std::string _イベント名)
    : トリガー名(std::move(_トリガー名)), clip名(トリガー名), イベント名(std::move(_イベント名)) {}

// A trigger "open" gives the name "open_finish", which is the key AnimationStateCheck's report
// produces for a clip called "open".
Animation情報::Animation情報(std::string _トリガー名) : Animation情報(std::move(_トリガー名), "finish") {}

Animation情報& Animation情報::setアニメアクション(Action action) {
    // std::queue has no clear(), so assigning an empty one discards what was waiting.
    actions = {};
    actions.push(std::move(action));
    return *this;
}

Animation情報& Animation情報::setアニメアクション(const std::vector<Action>& list) {
    actions = {};
    for (auto& a : list) actions.push(a);
    return *this;
}

// The action leaves the queue for good, so an info has to be filled again before it can be played
// a second time.
Animation情報::Action Animation情報::getアニメアクション() {
    if (actions.empty()) return {};
    Action a = std::move(actions.front());
    actions.pop();
    return a;
}

std::string Animation情報::ToString() const {
    return "[Animation情報: name=" + name() + ", キュー数=" + std::to_string(キュー数()) + "]";
}

// ---------------------------------------------------------------- GameAnimatorBridge

platform::Animator* GameAnimatorBridge::animator() {
    if (auto* a = _animator.get()) return a;
    if (auto* a = element().getComponent<platform::Animator>()) {
        _animator = platform::handleOf(a);
        return a;
    }
    Log::info("Animatorが無いオブジェクトにGameAnimatorBridgeが付いています name=" + objectName());
    return nullptr;
}

// The info is registered before the trigger is set, so an event that follows finds it. On a
// duplicate name the error is only logged and the newer info takes the place. Without an animator
// the info stays registered but no trigger fires.
GameAnimatorBridge& GameAnimatorBridge::playアニメーション(std::shared_ptr<Animation情報> info) {
    if (!info) {
        Log::error("playアニメーション without an Animation情報 on " + objectName());
        return *this;
    }
    const std::string key = info->name();
    if (infolist.count(key)) Log::error("同一のAnimation情報がすでに登録されています name=" + key);
    infolist[key] = info;
    if (auto* a = animator()) a->setTrigger(info->トリガー名);
    return *this;
}

void GameAnimatorBridge::onCallbackアニメーションRaw(const std::string& イベント名, const std::string& アニメーション名) {
    const std::string key = アニメーション名 + "_" + イベント名;
    auto it = infolist.find(key);
    if (it == infolist.end()) {
        Log::info("指定されたAnimation情報がありません name=" + key);
        return;
    }
    // The sequence holds its own shared_ptr, so replacing the map entry during the run does not
    // destroy the info in use.
    startSequence(実行(it->second));
}

void GameAnimatorBridge::onCallbackアニメーション(const std::string& イベント名) {
    platform::Animator* a = animator();
    if (!a) return;
    const auto clips = a->currentClips(0);
    if (clips.empty()) {
        Log::warning("no clip is playing on layer 0 of " + objectName() + " for the event " + イベント名);
        return;
    }
    onCallbackアニメーションRaw(イベント名, clips.front().clipName);
}

// The count is read again on each pass, so an action may queue more work. With three actions,
// passes one to three run one each and the fourth finds zero and removes the info.
platform::Sequence GameAnimatorBridge::実行(std::shared_ptr<Animation情報> info) {
    for (;;) {
        if (info->キュー数() == 0) {
            // Only this info: a newer one registered under the same name stays.
            auto it = infolist.find(info->name());
            if (it != infolist.end() && it->second == info) infolist.erase(it);
            co_return;
        }
        // Calling an empty std::function would throw, so an empty action is skipped, though it
        // still uses up its frame.
        if (auto action = info->getアニメアクション()) action();
        co_await platform::nextFrame();
    }
}

GameAnimatorBridge* GameAnimatorBridge::Find(const std::string& objname) {
    return findActiveComponent<GameAnimatorBridge>(objname);
}

std::string GameAnimatorBridge::ToString() const {
    std::string s;
    for (auto& [name, info] : infolist) s += info->ToString() + "\n";
    return s;
}

std::shared_ptr<platform::Component> GameAnimatorBridge::clone() const { return std::make_shared<GameAnimatorBridge>(); }

}  // namespace com::zelkora::adv

// ---------------------------------------------------------------- AnimationStateCheck

void AnimationStateCheck::onStateEnter(platform::Animator&, const platform::AnimatorStateInfo&, int) { checking = true; }

void AnimationStateCheck::onStateUpdate(platform::Animator& animator, const platform::AnimatorStateInfo& info,
                                        int layerIndex) {
    // A normalizedTime of 0.98 keeps waiting and 1.02 reports. Clearing the flag after the report
    // keeps a looping state, whose time runs on past 1, from reporting again until it is entered
    // anew.
    if (!checking || info.normalizedTime < 1) return;
    const auto clips = animator.currentClips(layerIndex);
    if (clips.empty()) return;
    // Without a bridge there is nobody to tell; keep checking in case one arrives.
    auto* bridge = animator.element().getComponent<com::zelkora::adv::GameAnimatorBridge>();
    if (!bridge) return;
    bridge->onCallbackアニメーションRaw("finish", clips.front().clipName);
    checking = false;
}

std::shared_ptr<platform::StateHook> AnimationStateCheck::clone() const { return std::make_shared<AnimationStateCheck>(); }
