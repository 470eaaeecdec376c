/*
 * Registers the behaviours of each shell layer and installs the ad support, behind a guard that
 * makes a second call return before any of it.
 */
#include "shell/ShellTypes.h"

#include "ads/Ad.h"
#include "framework/SceneTypes.h"
#include "platform/SceneFile.h"
#include "shell/front/FrontTypes.h"
#include "shell/stage/StageTypes.h"
#include "shell/title/TitleTypes.h"

void registerShellTypes() {
    if (!platform::SceneFile::firstRegistration("shell")) return;
    com::zelkora::adv::registerSceneTypes();
    com::zelkora::ad::install();
    registerStageShellTypes();
    registerFrontShellTypes();
    registerTitleShellTypes();
}
