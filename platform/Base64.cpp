#include "platform/Base64.h"

#include <array>
#include <cstring>
#include <stdexcept>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RUMOWANA_BASE64_AVX2 1
#endif

namespace platform {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Sextet of each character, or what else it is.
constexpr uint8_t kBad = 0xFF, kSpace = 0xFE, kPad = 0xFD;
constexpr std::array<uint8_t, 256> makeSextets() {
    std::array<uint8_t, 256> t{};
    for (auto& v : t) v = kBad;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    for (char c : {' ', '\n', '\r', '\t'}) t[static_cast<uint8_t>(c)] = kSpace;
    t['='] = kPad;
    return t;
}
constexpr std::array<uint8_t, 256> kSextets = makeSextets();

// The two characters of every 12 bits, so three bytes take two lookups.
struct Pairs {
    char c[4096][2];
};
constexpr Pairs makePairs() {
    Pairs t{};
    for (int i = 0; i < 4096; ++i) {
        t.c[i][0] = kAlphabet[i >> 6];
        t.c[i][1] = kAlphabet[i & 63];
    }
    return t;
}
constexpr Pairs kPairs = makePairs();

template <class It>
std::string encode(It begin, It end) {
    const size_t n = static_cast<size_t>(end - begin);
    std::string out((n + 2) / 3 * 4, '=');
    char* o = out.data();
    auto put = [&](uint32_t v, int chars) {
        for (int k = 0; k < chars; ++k) *o++ = kAlphabet[(v >> (18 - 6 * k)) & 63];
    };
    for (; end - begin >= 3; begin += 3, o += 4) {
        const uint32_t v = (uint32_t(uint8_t(begin[0])) << 16) | (uint32_t(uint8_t(begin[1])) << 8) | uint8_t(begin[2]);
        std::memcpy(o, kPairs.c[v >> 12], 2);
        std::memcpy(o + 2, kPairs.c[v & 0xFFF], 2);
    }
    if (end - begin == 1) put(uint32_t(uint8_t(begin[0])) << 16, 2);
    else if (end - begin == 2) put((uint32_t(uint8_t(begin[0])) << 16) | (uint32_t(uint8_t(begin[1])) << 8), 3);
    return out;  // the rest of the last group stays '='
}

#ifdef RUMOWANA_BASE64_AVX2
#define AVX2_TARGET __attribute__((target("avx2")))

// Whole blocks of 32 characters with nothing but the alphabet in them, 24 bytes each; stops at the
// first block holding anything else (white space, padding, a fault), which the portable loop takes.
// Each store writes 32 bytes, so `out` must have 8 to spare past the last block's 24.
AVX2_TARGET size_t decodeBlocksAvx2(const unsigned char* in, size_t n, uint8_t* out) {
    // Per low and high nibble, a bit set in both for every byte outside the alphabet.
    const __m256i lutLo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B,
                                           0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                           0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i lutHi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // What to add to a character of each high nibble ('/' apart) to make its sextet.
    const __m256i lutRoll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                                             -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i mask2F = _mm256_set1_epi8(0x2F);
    const __m256i pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                          9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    size_t done = 0;
    for (; n - done >= 32; done += 32) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done));
        const __m256i hiNibbles = _mm256_and_si256(_mm256_srli_epi32(text, 4), mask2F);
        const __m256i loNibbles = _mm256_and_si256(text, mask2F);
        const __m256i lo = _mm256_shuffle_epi8(lutLo, loNibbles), hi = _mm256_shuffle_epi8(lutHi, hiNibbles);
        if (!_mm256_testz_si256(lo, hi)) break;
        const __m256i slash = _mm256_cmpeq_epi8(text, mask2F);
        const __m256i sextets = _mm256_add_epi8(text, _mm256_shuffle_epi8(lutRoll, _mm256_add_epi8(slash, hiNibbles)));
        const __m256i pairs = _mm256_maddubs_epi16(sextets, _mm256_set1_epi32(0x01400140));
        const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, pack), lanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done / 4 * 3), bytes);
    }
    return done;
}

bool processorHasAvx2() { return __builtin_cpu_supports("avx2"); }
#else
size_t decodeBlocksAvx2(const unsigned char*, size_t, uint8_t*) { return 0; }
bool processorHasAvx2() { return false; }
#endif

Base64Path& currentPath() {
    static Base64Path p = processorHasAvx2() ? Base64Path::Avx2 : Base64Path::Portable;
    return p;
}

constexpr size_t kSpare = 32;  // room the vector stores may write past the decoded bytes

// One pass over the text straight into `out`, which holds text.size() / 4 * 3 + kSpare bytes; the
// bytes written, or npos. White space may stand anywhere; '=' only ends the last group.
size_t decodeInto(std::string_view text, uint8_t* out) {
    constexpr size_t kFault = std::string_view::npos;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    uint8_t* o = out;
    const bool vector = currentPath() == Base64Path::Avx2;
    uint32_t group = 0;
    int have = 0, pad = 0;
    bool ended = false;  // the padded last group is complete
    while (p != end) {
        if (have == 0 && !ended) {
            if (vector && end - p >= 32) {
                const size_t used = decodeBlocksAvx2(p, static_cast<size_t>(end - p), o);
                p += used;
                o += used / 4 * 3;
            }
            // Whole groups of the alphabet alone, four characters at a time.
            for (; end - p >= 4; p += 4, o += 3) {
                const uint8_t a = kSextets[p[0]], b = kSextets[p[1]], c = kSextets[p[2]], d = kSextets[p[3]];
                if ((a | b | c | d) & 0xC0) break;
                const uint32_t n = (uint32_t{a} << 18) | (uint32_t{b} << 12) | (uint32_t{c} << 6) | d;
                o[0] = uint8_t(n >> 16);
                o[1] = uint8_t(n >> 8);
                o[2] = uint8_t(n);
            }
            if (p == end) break;
        }
        // One character at a time until a group is whole again.
        const uint8_t v = kSextets[*p++];
        if (v == kSpace) continue;
        if (ended || v == kBad) return kFault;
        if (v == kPad) {
            if (have < 2) return kFault;
            ++pad;
        } else if (pad > 0) {
            return kFault;
        }
        group = (group << 6) | (v == kPad ? 0 : v);
        if (++have < 4) continue;
        // Bits past the data must be zero, or the text is not the encoding of any bytes.
        if ((pad == 1 && (group & 0xFF)) || (pad == 2 && (group & 0xFFFF))) return kFault;
        *o++ = uint8_t(group >> 16);
        if (pad < 2) *o++ = uint8_t(group >> 8);
        if (pad < 1) *o++ = uint8_t(group);
        ended = pad > 0;
        group = 0;
        have = 0;
    }
    if (have != 0) return kFault;
    return static_cast<size_t>(o - out);
}

}  // namespace

std::string base64Encode(const std::vector<uint8_t>& bytes) { return encode(bytes.begin(), bytes.end()); }
std::string base64Encode(std::string_view bytes) { return encode(bytes.begin(), bytes.end()); }

bool base64DecodeTo(std::string_view text, std::string& out) {
    out.resize(text.size() / 4 * 3 + kSpare);
    const size_t n = decodeInto(text, reinterpret_cast<uint8_t*>(out.data()));
    if (n == std::string_view::npos) {
        out.clear();
        return false;
    }
    out.resize(n);
    return true;
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    std::vector<uint8_t> out(text.size() / 4 * 3 + kSpare);
    const size_t n = decodeInto(text, out.data());
    if (n == std::string_view::npos) return std::nullopt;
    out.resize(n);
    return out;
}

bool base64PathAvailable(Base64Path p) { return p == Base64Path::Portable || processorHasAvx2(); }

Base64Path base64Path() { return currentPath(); }

void setBase64Path(Base64Path p) {
    if (!base64PathAvailable(p)) throw std::invalid_argument("base64: this processor has no AVX2 path");
    currentPath() = p;
}

}  // namespace platform
