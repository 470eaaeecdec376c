/*
 * Reads a text into a pugixml document and then has expat judge the same text, so the document is
 * kept only when both accept it. parseStrictly runs pugixml first and returns its fault at once;
 * otherwise the result of wellFormed is what the caller gets. Where control character references
 * are allowed, expat is given a copy in which they are tabs, while the document keeps what pugixml
 * read from the original.
 */
#include "platform/StrictXml.h"

#include <algorithm>
#include <climits>

#include <expat.h>

namespace platform {
namespace {

// Handed to expat as user data: the handler needs the parser to stop it, and leaves its own
// message in fault.
struct Check {
    XML_Parser parser;
    std::string fault;
};

// Without the external subset (never read) expat only skips an unknown entity; it is still unknown.
void onSkippedEntity(void* data, const XML_Char* name, int /*isParameter*/) {
    auto* check = static_cast<Check*>(data);
    if (check->fault.empty()) check->fault = std::string("undefined entity '") + name + "'";
    // The stop makes XML_Parse return an error, and its code would only say that parsing was
    // aborted; wellFormed therefore prefers fault when it is set.
    XML_StopParser(check->parser, XML_FALSE);
}

StrictXmlResult wellFormed(std::string_view text, pugi::xml_encoding encoding) {
    StrictXmlResult result;
    // With no encoding named, expat goes by the byte order mark or the XML declaration.
    Check check{XML_ParserCreate(encoding == pugi::encoding_utf8 ? "UTF-8" : nullptr), {}};
    if (!check.parser) {
        result.description = "out of memory";
        return result;
    }
    XML_SetUserData(check.parser, &check);
    XML_SetSkippedEntityHandler(check.parser, onSkippedEntity);
    bool ok = true;
    std::string_view rest = text;
    do {
        // XML_Parse takes its length as an int, so a longer text goes in pieces and only the last
        // is marked final. An empty text still makes one final call, which expat refuses for
        // having no root element.
        const size_t chunk = std::min<size_t>(rest.size(), INT_MAX);
        ok = XML_Parse(check.parser, rest.data(), static_cast<int>(chunk), chunk == rest.size()) == XML_STATUS_OK;
        rest.remove_prefix(chunk);
    } while (ok && !rest.empty());
    if (!ok) {
        result.description = "not well-formed XML: " +
                             (check.fault.empty() ? std::string(XML_ErrorString(XML_GetErrorCode(check.parser)))
                                                  : check.fault);
        result.offset = static_cast<ptrdiff_t>(XML_GetCurrentByteIndex(check.parser));
    } else {
        result.ok = true;
    }
    XML_ParserFree(check.parser);
    return result;
}

// The same text with every reference to a control character made a reference to a tab, digit
// for digit, so offsets stay those of the original.
std::string withControlReferencesAsTabs(std::string_view text) {
    auto digit = [](char c, bool hex) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out(text);
    for (size_t at = out.find("&#"); at != std::string::npos; at = out.find("&#", at + 2)) {
        size_t i = at + 2;
        const bool hex = i < out.size() && out[i] == 'x';
        if (hex) ++i;
        const size_t first = i;
        unsigned long value = 0;
        // Held at one past the last Unicode code point, so a long run of digits cannot overflow
        // and wrap round to a small value.
        for (int d; i < out.size() && (d = digit(out[i], hex)) >= 0; ++i)
            value = std::min(value * (hex ? 16 : 10) + static_cast<unsigned long>(d), 0x110000ul);
        if (i == first || i >= out.size() || out[i] != ';') continue;
        // Zero stays as it is and expat still refuses it; tab, line feed and carriage return are
        // legal already.
        if (value == 0 || value >= 0x20 || value == '\t' || value == '\n' || value == '\r') continue;
        // "&#x1F;" becomes "&#x09;" and "&#31;" becomes "&#09;": 9 means a tab in both bases, and
        // the length does not change.
        std::fill(out.begin() + static_cast<ptrdiff_t>(first), out.begin() + static_cast<ptrdiff_t>(i), '0');
        out[i - 1] = '9';
    }
    return out;
}

}  // namespace

StrictXmlResult parseStrictly(pugi::xml_document& doc, std::string_view text, unsigned options,
                              pugi::xml_encoding encoding, StrictXml rules) {
    StrictXmlResult result;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), options, encoding);
    if (!parsed) {
        result.description = parsed.description();
        result.offset = parsed.offset;
        return result;
    }
    result = rules == StrictXml::ControlCharacterReferences ? wellFormed(withControlReferencesAsTabs(text), encoding)
                                                             : wellFormed(text, encoding);
    if (!result) doc.reset();
    return result;
}

}  // namespace platform
