// The deciphered hint document: read strictly into the hint table; every id is listed once and
// has its entry.
#include <set>

#include "platform/Engine.h"
#include "platform/StrictXml.h"
#include "shell/hint/hint.h"
#include "tests/fuzz/Fuzz.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pugi::xml_document doc;
    if (!parseStrictly(doc, fuzz::text(data, size), pugi::parse_default, pugi::encoding_utf8)) return 0;
    Engine engine;
    auto& h = engine.createScene("s").createRoot("hint").addComponent<hint>();  // no frame runs: no download
    h.ヒント作成(doc);
    hint::instance = &h;  // what its first frame would do, without the download
    const std::set<std::string> ids(h.ヒントタイトルリスト.begin(), h.ヒントタイトルリスト.end());
    fuzz::check(ids.size() == h.ヒントタイトルリスト.size(), "every hint id is listed once");
    fuzz::check(h.ヒントリスト.size() == ids.size(), "every listed id has its entry");
    for (const std::string& id : ids) {
        fuzz::check(!id.empty(), "no hint without an id");
        fuzz::check(hint::getヒント1(id) == h.ヒントリスト.at(id).ヒント1, "a hint reads back by its id");
    }
    hint::instance = nullptr;
    fuzz::quiet();
    return 0;
}
