#include "platform/Base64.h"

namespace platform {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

template <class It>
std::string encode(It begin, It end) {
    std::string out;
    out.reserve(((end - begin) + 2) / 3 * 4);
    while (end - begin >= 3) {
        uint32_t v = (uint8_t(begin[0]) << 16) | (uint8_t(begin[1]) << 8) | uint8_t(begin[2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
        begin += 3;
    }
    if (end - begin == 1) {
        uint32_t v = uint8_t(begin[0]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (end - begin == 2) {
        uint32_t v = (uint8_t(begin[0]) << 16) | (uint8_t(begin[1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}
}  // namespace

std::string base64Encode(const std::vector<uint8_t>& bytes) { return encode(bytes.begin(), bytes.end()); }
std::string base64Encode(std::string_view bytes) { return encode(bytes.begin(), bytes.end()); }

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        clean += c;
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        const bool last = i + 4 == clean.size();
        int pad = 0;
        if (last && clean[i + 3] == '=') pad = clean[i + 2] == '=' ? 2 : 1;
        int v[4];
        for (int k = 0; k < 4; ++k) {
            if (k >= 4 - pad) {
                v[k] = 0;
                continue;
            }
            v[k] = valueOf(clean[i + k]);
            if (v[k] < 0) return std::nullopt;  // also '=' anywhere but the end
        }
        const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        // Bits past the data must be zero, or the text is not the encoding of any bytes.
        if (pad == 1 && (n & 0xFF)) return std::nullopt;
        if (pad == 2 && (n & 0xFFFF)) return std::nullopt;
        out.push_back(uint8_t(n >> 16));
        if (pad < 2) out.push_back(uint8_t(n >> 8));
        if (pad < 1) out.push_back(uint8_t(n));
    }
    return out;
}

}  // namespace platform
