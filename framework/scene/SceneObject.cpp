/*
 * Finds screen elements by name and sets how they look and react to taps. Find asks the optional
 * name cache first, then the active elements, and can record the names that led nowhere. The shown
 * and tappable setters push one flag down to the graphics below the element, then switch off again
 * the scene objects below whose own flag is off. Fades are sequences that step the opacity frame
 * by frame until the end value is reached.
 */
#include "framework/scene/SceneObject.h"

#include <algorithm>

#include "framework/scene/FindActive.h"
#include "platform/Resources.h"

namespace com::zelkora::adv {

using platform::Engine;
using platform::Graphic;

bool SceneObject::キャッシュをする = false;
std::function<void(SceneObject&, bool)> SceneObject::表示の変化;
std::unordered_map<std::string, platform::Handle<SceneObject>> SceneObject::cacheSceanObject;

namespace {
bool g_recordMisses = false;
std::set<std::string>& misses() {
    static std::set<std::string> m;
    return m;
}
}  // namespace

// With the cache on, a hit is returned on its handle alone, without asking again whether the
// element is active. Misses are not cached, so the next call searches anew.
SceneObject* SceneObject::Find(const std::string& objname) {
    if (キャッシュをする) {
        auto it = cacheSceanObject.find(objname);
        // A cached element destroyed since is searched for again, never used.
        if (it != cacheSceanObject.end()) {
            if (auto* so = it->second.get()) return so;
            cacheSceanObject.erase(it);
        }
    }
    SceneObject* so = findActiveComponent<SceneObject>(objname);
    if (!so) {
        if (g_recordMisses) misses().insert(objname);
        return nullptr;
    }
    if (キャッシュをする) cacheSceanObject[objname] = platform::handleOf(so);
    return so;
}

void SceneObject::キャッシュリセット() { cacheSceanObject = {}; }

// Switching on and switching off both empty the set, so read the names before recording ends;
// 見つからない名前 hands out the live set, not a copy.
void SceneObject::見つからない名前を記録(bool on) {
    g_recordMisses = on;
    misses().clear();
}
const std::set<std::string>& SceneObject::見つからない名前() { return misses(); }

// Graphics and buttons below are overwritten, but the _タップ可 of child scene objects stays, so each
// remembers its own wish. When a parent goes off and on again, a child whose flag is true becomes
// tappable and one whose flag is false is switched off again. That second call needs 強制実行, since
// the child's flag is already false and the call would return at once.
void SceneObject::setタップ可(bool b, bool 強制実行) {
    if (!強制実行 && _タップ可 == b) return;
    _タップ可 = b;
    for (auto* g : element().getComponentsInChildren<Graphic>()) g->hitTest = b;
    for (auto* btn : element().getComponentsInChildren<platform::Button>()) btn->setEnabled(b);
    if (!b) return;
    // Children that wish to stay untappable are switched off again under us.
    for (auto* so : element().getComponentsInChildren<SceneObject>())
        if (so != this && !so->_タップ可) so->setタップ可(false, true);
}

// The same scheme as setタップ可, for drawing. 表示の変化 hears only of a flag that really changed, so the
// forced calls for hidden children stay silent; it runs before those children are hidden again.
void SceneObject::set表示可(bool b, bool 強制実行) {
    if (!強制実行 && _表示可 == b) return;
    const bool changed = _表示可 != b;
    _表示可 = b;
    for (auto* g : element().getComponentsInChildren<Graphic>()) g->setDrawn(b);
    if (changed && 表示の変化) 表示の変化(*this, b);
    if (!b) return;
    for (auto* so : element().getComponentsInChildren<SceneObject>())
        if (so != this && !so->_表示可) so->set表示可(false, true);
}

void SceneObject::setアクティブ(bool b) {
    if (getアクティブ() == b) return;
    set表示可(b, false);
    setタップ可(b, false);
}

void SceneObject::bind(Listener l) {
    auto& btn = button();
    btn.removeAllListeners();
    // Copied before l is moved into the button; the other order would store a moved-from handler.
    onclickproc = l;
    btn.addListener(std::move(l));
}

void SceneObject::startOnSelf(platform::Sequence s) { Engine::current().start(element(), std::move(s)); }

void SceneObject::setアルファ(float a) {
    if (_アルファ == a) return;
    _アルファ = a;
    for (auto* g : element().getComponentsInChildren<Graphic>()) g->color.a = a;
}

platform::Sequence SceneObject::フェード(float startvalue, float endvalue, float second) {
    if (second <= 0) {  // nothing to spread over: the end value at once
        setアルファ(endvalue);
        co_return;
    }
    const double started = Engine::current().time();
    for (;;) {
        // Progress follows the clock, not the frame count: fading 0 to 1 over 2 seconds, 0.5
        // seconds in gives t = 0.25 and opacity 0.25. The clamp makes a late frame land on
        // endvalue instead of passing it.
        const double t = std::clamp((Engine::current().time() - started) / second, 0.0, 1.0);
        setアルファ(static_cast<float>(startvalue + (endvalue - startvalue) * t));
        if (std::abs(_アルファ - endvalue) < 0.01f) {
            setアルファ(endvalue);
            co_return;
        }
        co_await platform::nextFrame();
    }
}

platform::Sequence SceneObject::フェードイン(float second) { co_await フェード(0, 1, second); }
platform::Sequence SceneObject::フェードアウト(float second) { co_await フェード(1, 0, second); }

// The observer gets 1 and then completion, both after the last fade step; it may be null.
platform::Sequence SceneObject::フェードイン(std::shared_ptr<platform::rx::Observer<int>> observer, float second) {
    co_await フェード(0, 1, second);
    if (observer) {
        observer->next(1);
        observer->completed();
    }
}

platform::Sequence SceneObject::フェードアウト(std::shared_ptr<platform::rx::Observer<int>> observer, float second) {
    co_await フェード(1, 0, second);
    if (observer) {
        observer->next(1);
        observer->completed();
    }
}

void SceneObject::set画像(const std::string& path) {
    // Looked up before image() is called, so a path that throws neither changes the picture nor
    // adds an Image.
    const platform::PictureInfo& pic = platform::Resources::picture(path);
    platform::Sprite sprite;
    sprite.path = pic.path;
    sprite.rect = {0, 0, static_cast<float>(pic.width), static_cast<float>(pic.height)};
    sprite.pivot = {0, 0};
    image().sprite = sprite;
}

void SceneObject::set画像(const platform::Sprite& sprite) { image().sprite = sprite; }

void SceneObject::setColor(platform::Color c) { image().color = c; }

void SceneObject::setX(float x) { rectTransform().anchoredPosition = platform::Vec2{x, rectTransform().anchoredPosition->y}; }
void SceneObject::setY(float y) { rectTransform().anchoredPosition = platform::Vec2{rectTransform().anchoredPosition->x, y}; }
void SceneObject::setPosition(platform::Vec2 p) { rectTransform().anchoredPosition = p; }

platform::RectLayout& SceneObject::rectTransform() { return element().getOrAddComponent<platform::RectLayout>(); }
platform::Button& SceneObject::button() { return element().getOrAddComponent<platform::Button>(); }
platform::Image& SceneObject::image() { return element().getOrAddComponent<platform::Image>(); }
platform::Graphic* SceneObject::graphic() const { return element().getComponent<Graphic>(); }

}  // namespace com::zelkora::adv
