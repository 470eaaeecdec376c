#include "stages/StageTypes.h"

#include "platform/SceneFile.h"
#include "shell/ShellTypes.h"
#include "stages/Rooms.h"
#include "stages/quiz/quiz.h"

void registerStageTypes() {
    using platform::Attrs;
    using platform::Element;
    using platform::SceneFile;
    if (!SceneFile::firstRegistration("stages")) return;
    // The stage scripts build on the shell's behaviours, so those must be known first.
    registerShellTypes();
    for (const auto* list : {&stagekit::rooms(), &quiz::quizStages()})
        for (const stagekit::RoomEntry& room : *list)
            SceneFile::registerComponent(room.scene, [attach = room.attach](Element& e, Attrs&) { attach(e); });
}
