#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "shell/ShellTypes.h"

using namespace platform;

// Every scene the game ships must build: a broken file would only show when a player reaches it.
TEST(ShippedScenes, EveryListedSceneBuilds) {
    registerShellTypes();
    auto list = SceneFile::readBuildList(SceneFile::fileOf("build"));
    for (auto& entry : list) {
        Engine engine;
        Scene& s = engine.createScene(entry.name);
        EXPECT_NO_THROW(SceneFile::buildFile(s, SceneFile::fileOf(entry.path))) << entry.path;
    }
}
