/*
 * Maps component names in scene files to the front layer's behaviours. Each factory gets or adds,
 * so a gamefront_hint named in a scene and the one gamefront::awake() requests on the same element
 * end up as one component.
 */
#include "shell/front/FrontTypes.h"

#include "platform/SceneFile.h"
#include "shell/front/gamefront.h"
#include "shell/hint/gamefront_hint.h"
#include "shell/hint/hint.h"

void registerFrontShellTypes() {
    using platform::SceneFile;
    if (!platform::SceneFile::firstRegistration("shell front")) return;
    SceneFile::registerComponent("gamefront", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<gamefront>();
    });
    SceneFile::registerComponent("hint", [](platform::Element& e, platform::Attrs&) { e.getOrAddComponent<hint>(); });
    // The front layer adds its own; a scene may still name one.
    SceneFile::registerComponent("gamefront_hint", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<gamefront_hint>();
    });
}
