// The saved state: any bytes either fail to read or read as a dictionary that writes back the same.
#include <span>

#include "platform/Nrbf.h"
#include "tests/fuzz/Fuzz.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<NetDictionary> read;
    try {
        read = nrbf::readStringDictionary(std::span<const uint8_t>(data, size));
    } catch (const NrbfError&) {
        return 0;
    }
    if (!read) return 0;
    const std::vector<uint8_t> written = nrbf::writeStringDictionary(*read);
    std::optional<NetDictionary> again;
    try {
        again = nrbf::readStringDictionary(written);
    } catch (const NrbfError&) {
        fuzz::check(false, "a written state reads back");
    }
    fuzz::check(again.has_value(), "a written state is not null");
    fuzz::check(again->items() == read->items(), "a state written and read holds the same pairs in the same order");
    fuzz::check(nrbf::writeStringDictionary(*again) == written, "a state written twice gives the same bytes");
    return 0;
}
