#include "stages/StageTypes.h"

#include "platform/SceneFile.h"
#include "shell/ShellTypes.h"
#include "stages/Rooms.h"

void registerStageTypes() {
    using platform::Attrs;
    using platform::Element;
    using platform::SceneFile;
    if (!SceneFile::firstRegistration("stages")) return;
    // The stage scripts build on the shell's behaviours, so those must be known first.
    registerShellTypes();
    for (const stagekit::RoomEntry& room : stagekit::rooms())
        SceneFile::registerComponent(room.scene, [attach = room.attach](Element& e, Attrs&) { attach(e); });
}
