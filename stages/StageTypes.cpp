#include "stages/StageTypes.h"

#include "platform/SceneFile.h"
#include "shell/ShellTypes.h"
#include "stages/st0/st0.h"

void registerStageTypes() {
    using platform::Attrs;
    using platform::Element;
    using platform::SceneFile;
    static bool done = false;
    if (done) return;
    done = true;
    // The stage scripts build on the shell's behaviours, so those must be known first.
    registerShellTypes();
    SceneFile::registerComponent("st0", [](Element& e, Attrs&) { e.getOrAddComponent<st0>(); });
}
