#include "shell/ShellTypes.h"

#include "ads/Ad.h"
#include "framework/SceneTypes.h"
#include "shell/front/FrontTypes.h"
#include "shell/stage/StageTypes.h"
#include "shell/title/TitleTypes.h"

void registerShellTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    com::zelkora::adv::registerSceneTypes();
    com::zelkora::ad::install();
    registerStageShellTypes();
    registerFrontShellTypes();
    registerTitleShellTypes();
}
