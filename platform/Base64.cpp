#include "platform/Base64.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Sextet of each character; kBad for anything outside the alphabet ('=' included).
constexpr uint8_t kBad = 0xFF;
constexpr std::array<uint8_t, 256> makeSextets() {
    std::array<uint8_t, 256> t{};
    for (auto& v : t) v = kBad;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return t;
}
constexpr std::array<uint8_t, 256> kSextets = makeSextets();

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

template <class It>
std::string encode(It begin, It end) {
    const size_t n = static_cast<size_t>(end - begin);
    std::string out((n + 2) / 3 * 4, '=');
    char* o = out.data();
    auto put = [&](uint32_t v, int chars) {
        for (int k = 0; k < chars; ++k) *o++ = kAlphabet[(v >> (18 - 6 * k)) & 63];
    };
    for (; end - begin >= 3; begin += 3) {
        put((uint32_t(uint8_t(begin[0])) << 16) | (uint32_t(uint8_t(begin[1])) << 8) | uint8_t(begin[2]), 4);
    }
    if (end - begin == 1) put(uint32_t(uint8_t(begin[0])) << 16, 2);
    else if (end - begin == 2) put((uint32_t(uint8_t(begin[0])) << 16) | (uint32_t(uint8_t(begin[1])) << 8), 3);
    return out;  // the rest of the last group stays '='
}
}  // namespace

std::string base64Encode(const std::vector<uint8_t>& bytes) { return encode(bytes.begin(), bytes.end()); }
std::string base64Encode(std::string_view bytes) { return encode(bytes.begin(), bytes.end()); }

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    // White space may stand anywhere; it is taken out first (a copy only when there is some).
    std::string clean;
    std::string_view in = text;
    if (std::any_of(text.begin(), text.end(), isSpace)) {
        clean.reserve(text.size());
        for (char c : text)
            if (!isSpace(c)) clean += c;
        in = clean;
    }
    if (in.size() % 4 != 0) return std::nullopt;
    if (in.empty()) return std::vector<uint8_t>{};
    // Only the last group may end in '=' (one or two).
    const int pad = in.back() != '=' ? 0 : in[in.size() - 2] == '=' ? 2 : 1;
    std::vector<uint8_t> out(in.size() / 4 * 3 - static_cast<size_t>(pad));
    uint8_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const size_t whole = in.size() / 4 - 1;  // groups before the last
    for (size_t g = 0; g < whole; ++g, p += 4, o += 3) {
        const uint8_t a = kSextets[p[0]], b = kSextets[p[1]], c = kSextets[p[2]], d = kSextets[p[3]];
        if ((a | b | c | d) & 0x80) return std::nullopt;  // also '=' anywhere but the end
        const uint32_t n = (uint32_t{a} << 18) | (uint32_t{b} << 12) | (uint32_t{c} << 6) | d;
        o[0] = uint8_t(n >> 16);
        o[1] = uint8_t(n >> 8);
        o[2] = uint8_t(n);
    }
    uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
        uint8_t v = 0;
        if (k < 4 - pad) {
            v = kSextets[p[k]];
            if (v == kBad) return std::nullopt;
        }
        n = (n << 6) | v;
    }
    // Bits past the data must be zero, or the text is not the encoding of any bytes.
    if (pad == 1 && (n & 0xFF)) return std::nullopt;
    if (pad == 2 && (n & 0xFFFF)) return std::nullopt;
    o[0] = uint8_t(n >> 16);
    if (pad < 2) o[1] = uint8_t(n >> 8);
    if (pad < 1) o[2] = uint8_t(n);
    return out;
}

}  // namespace platform
