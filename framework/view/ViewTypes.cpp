/*
 * Tells the scene reader how to build the view components and which tags stand for them. Each
 * function adds its component to the element or reuses the one there, then copies over the
 * attributes it knows. The defaults passed for single settings are the component's present values,
 * so an attribute left out changes nothing.
 */
#include "framework/view/ViewTypes.h"

#include <string>

#include "framework/view/GameCanvas.h"
#include "framework/view/GameView.h"
#include "framework/view/GameViews.h"
#include "framework/view/GameViewsForFront.h"
#include "framework/view/SharedByViews.h"
#include "framework/view/TextArea.h"
#include "platform/SceneFile.h"

namespace com::zelkora::adv {

namespace {

画面向き readOrientation(platform::Attrs& a, 画面向き def) {
    // An absent attribute keeps the caller's value; a present one must be one of the two names, so
    // a misspelling is reported instead of silently becoming the default.
    if (!a.has("縦横")) return def;
    const std::string v = a.str("縦横");
    if (v == "縦") return 画面向き::縦;
    if (v == "横") return 画面向き::横;
    a.fail("bad 縦横 '" + v + "' on " + a.elementName() + " (縦 or 横)");
    return def;  // not reached: fail throws
}

}  // namespace

void registerViewTypes() {
    using platform::SceneFile;
    // Once only: later registrations may refine these tags, and a second call must not undo them.
    if (!platform::SceneFile::firstRegistration("views")) return;
    SceneFile::registerComponent("GameView", [](platform::Element& e, platform::Attrs& a) {
        auto& v = e.getOrAddComponent<GameView>();
        v.管理Views名 = a.str("管理Views名", v.管理Views名);
        v.動的な画面サイズ = a.flag("動的な画面サイズ", v.動的な画面サイズ);
        v.縦横 = readOrientation(a, v.縦横);
    });
    SceneFile::registerComponent("GameViews", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<GameViews>();
    });
    SceneFile::registerComponent("GameViewsForFront", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<GameViewsForFront>();
    });
    SceneFile::registerComponent("GameCanvas", [](platform::Element& e, platform::Attrs& a) {
        // applyLayout of GameCanvas later finds this same Canvas and fills it in.
        e.getOrAddComponent<platform::Canvas>();
        auto& c = e.getOrAddComponent<GameCanvas>();
        c.表示レイヤー順 = a.integer("表示レイヤー順", c.表示レイヤー順);
        c.縦横 = readOrientation(a, c.縦横);
    });
    SceneFile::registerComponent("TextArea", [](platform::Element& e, platform::Attrs&) {
        // TextArea lives in the global namespace, unlike the other view classes.
        e.getOrAddComponent<::TextArea>();
    });
    // views="a,b": the names of the views it shows with.
    SceneFile::registerComponent("SharedByViews", [](platform::Element& e, platform::Attrs& a) {
        auto& s = e.getOrAddComponent<SharedByViews>();
        const std::string list = a.str("views");
        // Empty pieces are skipped: in "a,,b" the commas are at 1 and 2, so a is added, the piece
        // starting at 2 is empty, and b is added from 3. Then from becomes 5, past the size of 4,
        // and the loop ends. Spaces are not trimmed and become part of a name.
        for (size_t from = 0; from <= list.size();) {
            size_t comma = list.find(',', from);
            if (comma == std::string::npos) comma = list.size();
            if (comma > from) s.views.push_back(list.substr(from, comma - from));
            from = comma + 1;
        }
        // Also catches a list made of nothing but commas.
        if (s.views.empty()) a.fail("SharedByViews on " + a.elementName() + " names no views");
    });
    SceneFile::registerTag("view", {{"GameView"}, {}});
    SceneFile::registerTag("views", {{"GameViews"}, {}});
    SceneFile::registerTag("upviews", {{"GameViewsForFront"}, {}});
}

}  // namespace com::zelkora::adv
