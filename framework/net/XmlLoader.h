#pragma once
#include <functional>
#include <pugixml.hpp>
#include <string>

#include "platform/Element.h"
#include "platform/Sequence.h"

namespace com::zelkora {

// Downloads one enciphered XML document (configuration or hints): a fresh loader for every download.
class XmlLoader : public platform::Component {
public:
    pugi::xml_document doc;
    bool 読込済 = false;

    // Download, decipher, parse, then onComplete(doc); any bad reply (a failed request, logged with its
    // cause; empty, not Base64, not whole blocks, not XML, a failure inside onComplete) ends in onError
    // instead, and so does this loader being destroyed during the download. The caller starts it.
    platform::Sequence LoadingXml(std::string url, std::function<void(pugi::xml_document&)> onComplete,
                                  std::function<void()> onError);

    // The text of the first node the XPath query selects (an attribute's value, an element's text).
    // Throws std::runtime_error when nothing is selected, pugi::xpath_exception on a bad query.
    std::string getString(const std::string& path);
    std::string getInt(const std::string& path);  // text too, as getString

    // Stores every `conf` entry (name, value) as a text preference in document order, then flushes the
    // store; a store that cannot be written keeps them in memory. Entries naming the game's own state
    // are skipped with a warning.
    static void saveVarsToPrefsFromXmlLoader(const pugi::xml_document& x);
    // The game's own preferences, which the configuration may not overwrite: the saved state
    // ("zelkoradata_..."), "指定スロット", "uuid", "広告報酬発生", the saved place "場所" and hint
    // unlocks ("<digits>ヒント1..3").
    static bool isGamePreference(const std::string& name);

    // Why a document that came and deciphered was refused (not XML, or onComplete failed); empty
    // otherwise, also when no document came at all.
    std::string refusal;
};

}  // namespace com::zelkora
