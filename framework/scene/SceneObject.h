#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/Engine.h"
#include "platform/Observer.h"
#include "platform/Sequence.h"
#include "platform/Ui.h"

namespace com::zelkora::adv {

// The element through which every screen is driven: found by object name, shown, hidden, made
// tappable, and bound to exactly one tap handler.
class SceneObject final : public platform::Component {
public:
    using Listener = std::function<void()>;

    bool _タップ可 = true;
    bool _表示可 = true;
    Listener onclickproc;  // empty when none is bound
    float _アルファ = 1;

    static bool キャッシュをする;
    static std::unordered_map<std::string, platform::Handle<SceneObject>> cacheSceanObject;

    // The scene object of the active element of that name in any loaded scene, or null.
    static SceneObject* Find(const std::string& objname);
    static void キャッシュリセット();

    // Told each change of an object's own shown flag (the console player follows the pictures a
    // timed sequence shows and hides); empty: nobody listens.
    static std::function<void(SceneObject&, bool)> 表示の変化;

    // Names looked up and not found, while recording is on (scene tests fail on them).
    static void 見つからない名前を記録(bool on);
    static const std::set<std::string>& 見つからない名前();

    // --- flags
    void setタップ可(bool b, bool 強制実行 = false);
    void set表示可(bool b, bool 強制実行 = false);
    void setアクティブ(bool b);
    bool getタップ可() const { return _タップ可; }
    bool get表示可() const { return _表示可; }
    bool getアクティブ() const { return _表示可 && _タップ可; }
    bool タップ可() const { return getタップ可(); }
    void タップ可(bool b) { setタップ可(b, false); }
    bool 表示可() const { return get表示可(); }
    void 表示可(bool b) { set表示可(b, false); }
    bool アクティブ() const { return getアクティブ(); }
    void アクティブ(bool b) { setアクティブ(b); }

    // --- tap binding: each form replaces whatever was bound before
    template <class F>
    void onClick(F handler) {
        bind([this, handler] { handler(*this); });
    }
    template <class F, class P1>
    void onClick(F handler, P1 p1) {
        bind([this, handler, p1] { handler(*this, p1); });
    }
    template <class F, class P1, class P2>
    void onClick(F handler, P1 p1, P2 p2) {
        bind([this, handler, p1, p2] { handler(*this, p1, p2); });
    }
    // The returned sequence runs on the tapped element and ends with it. The handler is kept
    // alive by the run itself: a coroutine lambda's captures live in the closure, which a rebind
    // would otherwise destroy under the running sequence.
    template <class F>
    void onClickCoroutine(F handler) {
        auto h = std::make_shared<F>(std::move(handler));
        bind([this, h] { startOnSelf(platform::keepingAlive(h, (*h)(*this))); });
    }
    template <class F, class P1>
    void onClickCoroutine(F handler, P1 p1) {
        auto h = std::make_shared<F>(std::move(handler));
        bind([this, h, p1] { startOnSelf(platform::keepingAlive(h, (*h)(*this, p1))); });
    }
    template <class F, class P1, class P2>
    void onClickCoroutine(F handler, P1 p1, P2 p2) {
        auto h = std::make_shared<F>(std::move(handler));
        bind([this, h, p1, p2] { startOnSelf(platform::keepingAlive(h, (*h)(*this, p1, p2))); });
    }
    const Listener& getOnClick() const { return onclickproc; }

    // --- opacity and fades
    void setアルファ(float a);
    float getアルファ() const { return _アルファ; }
    float アルファ() const { return getアルファ(); }
    void アルファ(float a) { setアルファ(a); }
    platform::Sequence フェード(float startvalue, float endvalue, float second);
    platform::Sequence フェードイン(float second);
    platform::Sequence フェードアウト(float second);
    platform::Sequence フェードイン(std::shared_ptr<platform::rx::Observer<int>> observer, float second);
    platform::Sequence フェードアウト(std::shared_ptr<platform::rx::Observer<int>> observer, float second);

    // --- pictures, colour and position
    // Throws platform::ResourceError when the path names no picture; the image keeps its picture.
    void set画像(const std::string& path);
    void set画像(const platform::Sprite& sprite);
    void setColor(platform::Color c);
    void setX(float x);
    void setY(float y);
    void setPosition(platform::Vec2 p);
    const std::string& name() const { return element().name(); }
    void name(std::string n) { element().setName(std::move(n)); }

    // --- the element's parts (layout, button and image are added when missing)
    platform::RectLayout& rectTransform();
    platform::Button& button();
    platform::Image& image();
    platform::Graphic* graphic() const;

private:
    void bind(Listener l);
    void startOnSelf(platform::Sequence s);
};

}  // namespace com::zelkora::adv
