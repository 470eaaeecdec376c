// The cipher: any reply either fails to decipher with an error or gives text; any text enciphered
// deciphers back (but for the trailing NULs that the zero padding cannot tell apart).
#include <exception>

#include "framework/net/Crypt.h"
#include "tests/fuzz/Fuzz.h"

using com::zelkora::Crypt;

namespace {
const std::string kKey = "0123456789abcdefghijklmnopqrstuv";
const std::string kIv = "vutsrqponmlkjihgfedcba9876543210";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::text(data, size));
    try {
        (void)Crypt::decrypt(text, kKey, kIv);
    } catch (const std::exception&) {
    }
    std::string plain = text;
    while (!plain.empty() && plain.back() == '\0') plain.pop_back();
    std::string back;
    try {
        back = Crypt::decrypt(Crypt::encrypt(text, kKey, kIv), kKey, kIv);
    } catch (const std::exception&) {
        fuzz::check(false, "enciphered text deciphers");
    }
    fuzz::check(back == plain, "encipher then decipher gives the text back");
    fuzz::quiet();
    return 0;
}
