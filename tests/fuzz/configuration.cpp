// The deciphered configuration: read strictly, its settings stored and its ad frames read as the
// environment does. Whatever it holds, it never overwrites the save, the installation id or a
// hint unlock.
#include <exception>

#include "ads/AdWakuVars.h"
#include "framework/net/XmlLoader.h"
#include "platform/Prefs.h"
#include "platform/StrictXml.h"
#include "tests/fuzz/Fuzz.h"

using namespace platform;

namespace {
const std::pair<const char*, const char*> kGameOwn[] = {
    {"zelkoradata_0", "AAEAAAD/////AQAAAAAAAAAEAQAAAA=="}, {"uuid", "9b1deb4d3b7d4bad9bdd2b0d7b3dcb6d"},
    {"1ヒント1", "1"}, {"12ヒント3", "1"}, {"指定スロット", "0"}, {"広告報酬発生", "no"},
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool opened = [] {
        Prefs::open(fuzz::folder());
        return true;
    }();
    (void)opened;
    Prefs::deleteAll();
    for (auto& [key, value] : kGameOwn) Prefs::setString(key, value);

    pugi::xml_document doc;
    if (parseStrictly(doc, fuzz::text(data, size), pugi::parse_default, pugi::encoding_utf8)) {
        com::zelkora::XmlLoader::saveVarsToPrefsFromXmlLoader(doc);
        try {
            (void)com::zelkora::ad::AdWakuVars::fromDocument(doc).ToString();
        } catch (const com::zelkora::ad::AdFrameFormatError&) {
        } catch (const com::zelkora::ad::DuplicateKeyError&) {
        }
    }
    for (auto& [key, value] : kGameOwn)
        fuzz::check(Prefs::getString(key, "<gone>") == value, "a configuration never overwrites the game's own records");
    fuzz::quiet();
    return 0;
}
