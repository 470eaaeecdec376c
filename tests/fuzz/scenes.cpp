// Scene files, with the framework's and the shell's component types: any text either builds or
// fails with a scene-file error naming the file (or a families file it brings in from the folder
// of scene files), and a failed build leaves the scene empty. The scene files' reader and expat
// agree on what is XML, but where the reader refuses on purpose (its fault says "is not taken").
#include <expat.h>

#include <climits>

#include "framework/SceneTypes.h"
#include "platform/Engine.h"
#include "platform/Paths.h"
#include "platform/SceneFile.h"
#include "platform/XmlTree.h"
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
    static XML_Parser expat = XML_ParserCreate("UTF-8");
    XML_ParserReset(expat, "UTF-8");
    const bool expatTakes =
        size <= INT_MAX && XML_Parse(expat, reinterpret_cast<const char*>(data), static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
    XmlTree tree;
    XmlFault fault;
    const bool readerTakes = tree.read(fuzz::text(data, size), fault);
    fuzz::check(readerTakes == expatTakes || (expatTakes && fault.description.find(" is not taken") != std::string::npos),
                "the reader and expat agree on what is XML");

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
