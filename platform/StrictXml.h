#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace platform {

enum class StrictXml {
    Conforming,
    // Android's preferences form writes control characters as character references, which XML 1.0
    // forbids; the store reads them back.
    ControlCharacterReferences,
};

struct StrictXmlResult {
    bool ok = false;
    std::string description;  // empty when ok
    ptrdiff_t offset = 0;     // byte offset of the fault in the text
    explicit operator bool() const { return ok; }
};

// pugixml takes documents that are not XML: two roots, an attribute given twice, an entity that
// is never defined, text after the root. A conforming parser checks the text as well; on a fault
// the document is left empty. pugixml's own faults keep pugixml's description.
StrictXmlResult parseStrictly(pugi::xml_document& doc, std::string_view text, unsigned options = pugi::parse_default,
                              pugi::xml_encoding encoding = pugi::encoding_auto, StrictXml rules = StrictXml::Conforming);

}  // namespace platform
