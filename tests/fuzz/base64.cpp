// Base64: what the decoder accepts re-encodes to the same text (white space aside); any bytes
// encode to text that decodes back to them.
#include "platform/Base64.h"
#include "tests/fuzz/Fuzz.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::text(data, size);
    if (auto bytes = base64Decode(text)) {
        std::string compact;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') compact += c;
        fuzz::check(base64Encode(*bytes) == compact, "accepted Base64 re-encodes the same");
    }
    const auto back = base64Decode(base64Encode(text));
    fuzz::check(back && std::string(back->begin(), back->end()) == text, "encoded bytes decode back");
    return 0;
}
