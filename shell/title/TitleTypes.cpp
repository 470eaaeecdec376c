/*
 * Links the type names used in scene files to the title and stage select components. The guard in
 * registerTitleShellTypes makes the whole set register once, and the two title variants share one
 * template because they read the same attribute.
 */
#include "shell/title/TitleTypes.h"

#include "platform/SceneFile.h"
#include "shell/title/select.h"
#include "shell/title/select2.h"
#include "shell/title/title.h"
#include "shell/title/title2.h"

namespace {

template <class T>
void registerTitle(const char* type) {
    platform::SceneFile::registerComponent(type, [](platform::Element& e, platform::Attrs& a) {
        auto& t = e.getOrAddComponent<T>();
        // The current name is the fallback, so an element without the attribute keeps it;
        // title::awake turns the name into a rectangle.
        t.webviewのサイズ指定用の名前 = a.str("webviewのサイズ指定用", t.webviewのサイズ指定用の名前);
    });
}

}  // namespace

void registerTitleShellTypes() {
    using platform::SceneFile;
    if (!platform::SceneFile::firstRegistration("shell title")) return;
    registerTitle<title>("title");
    registerTitle<title2>("title2");
    // "select" is also the C library's function: the class needs its tag here.
    SceneFile::registerComponent("select", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<class select>();
    });
    SceneFile::registerComponent("select2", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<select2>();
    });
}
