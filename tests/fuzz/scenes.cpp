// Scene files, with the framework's and the shell's component types: any text either builds or
// fails with a scene-file error naming the file (or a families file it brings in from the folder
// of scene files), and a failed build leaves the scene empty.
#include "framework/SceneTypes.h"
#include "platform/Engine.h"
#include "platform/Paths.h"
#include "platform/SceneFile.h"
#include "shell/ShellTypes.h"
#include "tests/fuzz/Fuzz.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        com::zelkora::adv::registerSceneTypes();
        registerShellTypes();
        return true;
    }();
    (void)registered;
    Engine engine;
    Scene& scene = engine.createScene("fuzz");
    try {
        SceneFile::build(scene, fuzz::text(data, size), "fuzz.xml");
    } catch (const SceneFileError& e) {
        static const std::string scenes = (Paths::assetsFolder() / "scenes").string() + "/";
        fuzz::check(e.file() == "fuzz.xml" || e.file().starts_with(scenes), "the error names the file");
        fuzz::check(scene.roots().empty(), "a failed build leaves the scene as it was");
    }
    fuzz::quiet();
    return 0;
}
