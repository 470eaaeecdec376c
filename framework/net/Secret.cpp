/*
 * Masks secret values in text meant for logs, leaving at most their last four characters readable.
 * loggableParam handles a single name and value; maskSecretParams scans XML for param tags and
 * masks values in place. Both ask isSecretParam which names count and leave the masking to
 * maskSecret.
 */
#include "framework/net/Secret.h"

namespace com::zelkora {

std::string maskSecret(const std::string& value) {
    if (value.empty()) return "";
    // Count characters, not bytes, so a key with non-ASCII text is never cut inside a character.
    size_t start = value.size();
    int chars = 0;
    // UTF-8 continuation bytes have 10 as their top bits, so each pass steps back to a character's
    // first byte. For "abcdef" start ends at 2, giving "****cdef".
    while (start > 0 && chars < 4) {
        --start;
        while (start > 0 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80) --start;
        ++chars;
    }
    if (start == 0) return "****";  // four characters or fewer: the tail would be the whole key
    return "****" + value.substr(start);
}

bool isSecretParam(const std::string& name) { return name == "apikey" || name == "appKey"; }

std::string loggableParam(const std::string& name, const std::string& value) {
    return isSecretParam(name) ? maskSecret(value) : value;
}

namespace {
bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string maskSecretParams(const std::string& xml) {
    static const std::string kTag = "<param";
    std::string out;
    size_t copied = 0;  // xml[0, copied) is in out already
    size_t pos = 0;
    while ((pos = xml.find(kTag, pos)) != std::string::npos) {
        size_t i = pos + kTag.size();
        if (i < xml.size() && !space(xml[i]) && xml[i] != '/' && xml[i] != '>') {
            pos = i;  // <params> or the like
            continue;
        }
        // The tag's attributes, quotes honoured; a tag cut short ends with the text.
        bool secret = false;
        // Only positions are noted while the tag is read, because value may come before name.
        size_t valueBegin = std::string::npos, valueEnd = std::string::npos;
        while (i < xml.size() && xml[i] != '>') {
            if (space(xml[i]) || xml[i] == '/') {
                ++i;
                continue;
            }
            const size_t nameBegin = i;
            while (i < xml.size() && !space(xml[i]) && xml[i] != '=' && xml[i] != '>' && xml[i] != '/') ++i;
            const std::string attribute = xml.substr(nameBegin, i - nameBegin);
            while (i < xml.size() && space(xml[i])) ++i;
            if (i >= xml.size() || xml[i] != '=') continue;
            ++i;
            while (i < xml.size() && space(xml[i])) ++i;
            if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\'')) continue;
            const char quote = xml[i++];
            size_t end = xml.find(quote, i);
            // A value with no closing quote runs to the end of the text, so a secret cut short is
            // still masked.
            if (end == std::string::npos) end = xml.size();
            if (attribute == "name") secret = isSecretParam(xml.substr(i, end - i));
            if (attribute == "value") {
                valueBegin = i;
                valueEnd = end;
            }
            i = end < xml.size() ? end + 1 : end;
        }
        if (secret && valueBegin != std::string::npos && valueBegin >= copied) {
            out.append(xml, copied, valueBegin - copied);
            out += maskSecret(xml.substr(valueBegin, valueEnd - valueBegin));
            // Copying resumes at the closing quote, so value="abcdef" becomes value="****cdef" and
            // the rest of the tag is kept.
            copied = valueEnd;
        }
        pos = i;
    }
    // Adds what follows the last masked value, or the whole text when nothing was masked.
    out.append(xml, copied, std::string::npos);
    return out;
}

}  // namespace com::zelkora
