/*
 * Connects element names in scene files to the components they create. registerItemTypes hands the
 * scene reader one callback per name, and each callback adds its component to the element or
 * reuses the one already there. Animator also parses text: readStates cuts the "states" attribute
 * into parts, readState turns each part into a state, and parseSeconds checks the times in it.
 * ObjectPool takes three numbers from attributes.
 */
#include "framework/items/ItemTypes.h"

#include <charconv>
#include <sstream>
#include <string>

#include "framework/anim/GameAnimatorBridge.h"
#include "framework/effects/tapeffect.h"
#include "framework/items/ItemBox.h"
#include "framework/items/ItemBoxCell.h"
#include "framework/util/ObjectPool.h"
#include "platform/Animator.h"
#include "platform/Particles.h"
#include "platform/SceneFile.h"

namespace com::zelkora::adv {

namespace {

// Accepts the text only if all of it is one number of at least 0: "1.5" passes, while "1.5s" stops
// before the end and fails, as do empty text and "-1".
bool parseSeconds(const std::string& s, float& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= 0;
}

platform::AnimatorState readState(const std::string& text, platform::Attrs& a) {
    // The lines after a bad() call carry on as if the check had passed, even dereferencing
    // st.clip, so they count on Attrs::fail not returning.
    auto bad = [&](const std::string& why) {
        a.fail("bad state '" + text + "' in states of " + a.elementName() + ": " + why);
    };
    std::istringstream in(text);
    std::string head;
    in >> head;
    platform::AnimatorState st;
    // "Open=0.5" gives the name "Open" and a clip of 0.5 seconds. Without '=', eq is npos and
    // substr takes the whole word as the name.
    const auto eq = head.find('=');
    st.name = head.substr(0, eq);
    if (st.name.empty()) bad("no name");
    if (eq != std::string::npos) {
        platform::AnimationClip clip;
        clip.name = st.name;
        if (!parseSeconds(head.substr(eq + 1), clip.length)) bad("length is not a number of seconds");
        st.clip = clip;
    }
    // The clip comes from the first word, so the order of the later words is free. "->" is tested
    // before '@', so an '@' after an arrow belongs to the target's name.
    for (std::string t; in >> t;) {
        if (t == "loop") {
            if (!st.clip) bad("loop without a clip");
            st.clip->loop = true;
        } else if (t == "check") {
            st.hooks.push_back(std::make_shared<AnimationStateCheck>());
        } else if (t.starts_with("->")) {
            st.exitTo = t.substr(2);
            if (st.exitTo.empty()) bad("-> without a state");
        } else if (auto at = t.find('@'); at != std::string::npos) {
            if (!st.clip) bad("event without a clip");
            platform::AnimationEvent ev;
            ev.name = t.substr(0, at);
            if (ev.name.empty() || !parseSeconds(t.substr(at + 1), ev.time)) bad("event '" + t + "' is not NAME@SECONDS");
            st.clip->events.push_back(ev);
        } else {
            bad("unknown word '" + t + "'");
        }
    }
    return st;
}

void readStates(platform::Animator& anim, platform::Attrs& a) {
    if (!a.has("states")) return;
    std::string all = a.str("states");
    size_t from = 0;
    // The last part ends at all.size(), which sets from one past it and ends the loop. Blank parts
    // are skipped, so a trailing ';' does no harm.
    while (from <= all.size()) {
        size_t to = all.find(';', from);
        if (to == std::string::npos) to = all.size();
        const std::string part = all.substr(from, to - from);
        from = to + 1;
        if (part.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        platform::AnimatorState st = readState(part, a);
        // Copied first, because the move below may empty st.name.
        const std::string name = st.name;
        anim.addState(std::move(st));
        anim.addTransition(name, name);
    }
}

}  // namespace

void registerItemTypes() {
    using platform::Attrs;
    using platform::Element;
    using platform::SceneFile;
    if (!platform::SceneFile::firstRegistration("items")) return;

    SceneFile::registerComponent("ItemBox", [](Element& e, Attrs&) { e.getOrAddComponent<ui::ItemBox>(); });
    SceneFile::registerComponent("ItemBoxCell", [](Element& e, Attrs&) { e.getOrAddComponent<ui::ItemBoxCell>(); });
    SceneFile::registerComponent("tapeffect", [](Element& e, Attrs&) { e.getOrAddComponent<tapeffect>(); });
    SceneFile::registerComponent("ParticleEmitter",
                                 [](Element& e, Attrs&) { e.getOrAddComponent<platform::ParticleEmitter>(); });
    SceneFile::registerComponent("Animator", [](Element& e, Attrs& a) {
        readStates(e.getOrAddComponent<platform::Animator>(), a);
    });
    SceneFile::registerComponent("GameAnimatorBridge",
                                 [](Element& e, Attrs&) { e.getOrAddComponent<GameAnimatorBridge>(); });
    SceneFile::registerComponent("ObjectPool", [](Element& e, Attrs& a) {
        auto& p = e.getOrAddComponent<ObjectPool>();
        // The member's present value serves as the fallback, so the defaults stay in ObjectPool
        // alone.
        p.最大値 = a.integer("最大値", p.最大値);
        p.期待値 = a.integer("期待値", p.期待値);
        p.interval = a.number("interval", p.interval);
    });
}

}  // namespace com::zelkora::adv
