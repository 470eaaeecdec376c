// The scenario document, read as a scene's manager reads it: every entry it keeps is found by its
// event name, and its lines come in turn.
#include <fstream>

#include "platform/Engine.h"
#include "platform/Paths.h"
#include "shell/dialogue/kyakuhonManager.h"
#include "tests/fuzz/Fuzz.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        std::filesystem::create_directories(fuzz::folder() / "Xml");
        Paths::setAssetsFolder(fuzz::folder());
        return true;
    }();
    (void)ready;
    {
        std::ofstream out(fuzz::folder() / "Xml" / "advdata.xml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Engine engine;
    auto& m = engine.createScene("ui").createRoot("kyakuhonManager").addComponent<kyakuhonManager>();
    engine.step();  // its first frame reads the document
    for (auto& [name, entry] : m.脚本) {
        fuzz::check(kyakuhonManager::get脚本情報(name) == entry, "an entry is found by its name");
        fuzz::check(entry->脚本開始行 <= entry->脚本終了行, "an entry ends after it starts");
        const size_t lines = entry->lines().size();
        for (size_t i = 0; i < lines && i < 4; ++i) (void)entry->getセリフ();
    }
    fuzz::quiet();
    return 0;
}
