#include "shell/ShellTypes.h"

#include "ads/Ad.h"
#include "framework/SceneTypes.h"

void registerShellTypes() {
    com::zelkora::adv::registerSceneTypes();
    com::zelkora::ad::install();
}
