/*
 * Enciphers and deciphers text in 32-byte blocks, and keeps preferences whose names and values are
 * both enciphered. The preference methods go through Encrypt and Decrypt, which fetch the key and
 * IV from the settings and pass them to encrypt and decrypt. Those build a Rijndael256, whose
 * constructor expands the key into one schedule for each direction, and run the CBC methods over a
 * byte buffer. Each cipher object keeps the path that was current when it was built, portable or
 * AES-NI. The lookup tables are worked out at compile time.
 */
#include "framework/net/Crypt.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/Base64.h"
#include "platform/Log.h"
#include "platform/Numbers.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"

namespace com::zelkora {
namespace {

constexpr size_t kBlock = Rijndael256::kBlock;

// Doubles a byte in the cipher's finite field. When the top bit is shifted out, 0x1b is folded
// back in: 0x80 becomes 0x1b, while 0x57 simply becomes 0xae.
constexpr uint8_t xtime(uint8_t a) { return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0)); }

// Multiplies by shift and XOR, adding a doubled once more for each bit of b. gmul(0x57, 3) is 0x57
// ^ 0xae = 0xf9.
constexpr uint8_t gmul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

constexpr uint8_t rotl8(uint8_t b, int n) { return static_cast<uint8_t>((b << n) | (b >> (8 - n))); }
// n must be 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit word.
constexpr uint32_t rotl32(uint32_t w, int n) { return (w << n) | (w >> (32 - n)); }

constexpr uint32_t column(uint8_t r0, uint8_t r1, uint8_t r2, uint8_t r3) {
    return uint32_t{r0} | uint32_t{r1} << 8 | uint32_t{r2} << 16 | uint32_t{r3} << 24;
}

// Column words hold row r in bits 8r, as the bytes of a column arrive.
struct Tables {
    std::array<uint8_t, 256> sbox{}, inv{};
    // What one byte of row r adds to its column after SubBytes and MixColumns (te), or after
    // InvSubBytes and InvMixColumns (td).
    std::array<std::array<uint32_t, 256>, 4> te{}, td{};
};

constexpr Tables makeTables() {
    Tables t;
    // Powers of the generator 3 give the multiplicative inverses.
    std::array<uint8_t, 256> exp{}, log{};
    uint8_t x = 1;
    // Stops at 255 because the powers of 3 then repeat. exp[255] and log[0] are never filled in,
    // so the next loop must not rely on them.
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = static_cast<uint8_t>(i);
        x = gmul(x, 3);
    }
    for (int i = 0; i < 256; ++i) {
        // The inverse of 3^k is 3^(255-k). For i = 1 the log is 0, and the modulo brings index 255
        // back to exp[0] = 1. Zero has no inverse and is mapped to itself.
        uint8_t b = i == 0 ? 0 : exp[(255 - log[i]) % 255];
        uint8_t s = b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63;
        t.sbox[i] = s;
        t.inv[s] = static_cast<uint8_t>(i);
    }
    for (int i = 0; i < 256; ++i) {
        const uint8_t s = t.sbox[i], v = t.inv[i];
        // The contribution of a row 0 byte. A byte in row r adds the same four products moved down
        // r rows, which is the rotation by 8r bits below; r = 0 bypasses rotl32, which cannot
        // rotate by 0.
        const uint32_t e = column(gmul(s, 2), s, s, gmul(s, 3));
        const uint32_t d = column(gmul(v, 14), gmul(v, 9), gmul(v, 13), gmul(v, 11));
        for (int r = 0; r < 4; ++r) {
            t.te[r][i] = r ? rotl32(e, 8 * r) : e;
            t.td[r][i] = r ? rotl32(d, 8 * r) : d;
        }
    }
    return t;
}

constexpr Tables T = makeTables();
static_assert(T.sbox[0x00] == 0x63 && T.sbox[0x53] == 0xed && T.inv[0x63] == 0x00);

// Row shifts for a 256-bit block (Nb = 8): rows 1, 2, 3 move left by 1, 3 and 4 columns.
constexpr int kShift[4] = {0, 1, 3, 4};

constexpr uint8_t byteOf(uint32_t w, int r) { return static_cast<uint8_t>(w >> (8 * r)); }

uint32_t load32(const uint8_t* p) { return column(p[0], p[1], p[2], p[3]); }
void store32(uint8_t* p, uint32_t w) {
    for (int r = 0; r < 4; ++r) p[r] = byteOf(w, r);
}

constexpr uint32_t invMixColumn(uint32_t w) {
    // td starts with InvSubBytes; SubBytes first undoes it.
    return T.td[0][T.sbox[byteOf(w, 0)]] ^ T.td[1][T.sbox[byteOf(w, 1)]] ^ T.td[2][T.sbox[byteOf(w, 2)]] ^
           T.td[3][T.sbox[byteOf(w, 3)]];
}

// ------------------------------------------------ the portable path

// Row r of output column c comes from column c + shift (encipher) or c - shift (decipher).
void encryptPortable(const uint32_t* rk, const uint8_t in[kBlock], uint8_t out[kBlock]) {
    // s is the state before a round and t the one after. Each new column reads four old ones, so s
    // must stay whole until all eight are done. The input is fully loaded before anything is
    // stored, so in and out may be the same buffer, as encryptCbc has it.
    uint32_t s[8], t[8];
    for (int c = 0; c < 8; ++c) s[c] = load32(in + 4 * c) ^ rk[c];
    for (int round = 1; round < 14; ++round) {
        rk += 8;
        // The & 7 wraps around the block: for c = 6, the row 2 byte comes from column (6 + 3) & 7
        // = 1.
        for (int c = 0; c < 8; ++c)
            t[c] = T.te[0][byteOf(s[c], 0)] ^ T.te[1][byteOf(s[(c + 1) & 7], 1)] ^ T.te[2][byteOf(s[(c + 3) & 7], 2)] ^
                   T.te[3][byteOf(s[(c + 4) & 7], 3)] ^ rk[c];
        std::memcpy(s, t, sizeof s);
    }
    // The last round has no MixColumns, so it uses the plain S-box instead of te.
    rk += 8;
    for (int c = 0; c < 8; ++c)
        store32(out + 4 * c, column(T.sbox[byteOf(s[c], 0)], T.sbox[byteOf(s[(c + 1) & 7], 1)],
                                    T.sbox[byteOf(s[(c + 3) & 7], 2)], T.sbox[byteOf(s[(c + 4) & 7], 3)]) ^
                                 rk[c]);
}

// Runs the rounds from key 14 down to key 0. The offsets 7, 5 and 4 are -1, -3 and -4 modulo 8,
// undoing the row shifts. td applies InvMixColumns before the key is added, so dk must be the dec_
// schedule, not enc_.
void decryptPortable(const uint32_t* dk, const uint8_t in[kBlock], uint8_t out[kBlock]) {
    uint32_t s[8], t[8];
    const uint32_t* rk = dk + 14 * 8;
    for (int c = 0; c < 8; ++c) s[c] = load32(in + 4 * c) ^ rk[c];
    for (int round = 13; round > 0; --round) {
        rk -= 8;
        for (int c = 0; c < 8; ++c)
            t[c] = T.td[0][byteOf(s[c], 0)] ^ T.td[1][byteOf(s[(c + 7) & 7], 1)] ^ T.td[2][byteOf(s[(c + 5) & 7], 2)] ^
                   T.td[3][byteOf(s[(c + 4) & 7], 3)] ^ rk[c];
        std::memcpy(s, t, sizeof s);
    }
    rk -= 8;
    for (int c = 0; c < 8; ++c)
        store32(out + 4 * c, column(T.inv[byteOf(s[c], 0)], T.inv[byteOf(s[(c + 7) & 7], 1)],
                                    T.inv[byteOf(s[(c + 5) & 7], 2)], T.inv[byteOf(s[(c + 4) & 7], 3)]) ^
                                 rk[c]);
}

// ------------------------------------------------ the AES-NI path

#if defined(__x86_64__) || defined(__i386__)
#define RUMOWANA_AESNI 1
// Lets these functions use the instructions without building the whole program for them. They may
// run only where processorHasAes() is true.
#define AESNI_TARGET __attribute__((target("aes,ssse3")))

// The block lies in two registers, columns 0-3 and 4-7. The AES round instruction shifts the rows
// of each half by 0, 1, 2, 3 within it; shuffling the bytes first, each half's shift lands every byte
// where this cipher's shift by 0, 1, 3, 4 columns across the whole block puts it. Byte p = r + 4j of
// half h takes the state byte returned here.
constexpr int encipherSource(int h, int p) {
    // For h = 0, p = 2: r = 2 and j = 0, so the column is ((0 - 2) & 3) + 3 = 5 and the source is
    // byte 2 + 4 * 5 = 22. The instruction then moves it to column 2, which needs row 2 of column
    // 5.
    const int r = p & 3, j = p >> 2;
    return r + 4 * ((4 * h + ((j - r) & 3) + kShift[r]) & 7);
}
constexpr int decipherSource(int h, int p) {
    // The instruction shifts the other way here, so the signs are swapped. For h = 0, p = 2 the
    // column is 2 - 3 = -1, which & 7 turns into 7, giving byte 30.
    const int r = p & 3, j = p >> 2;
    return r + 4 * ((4 * h + ((j + r) & 3) - kShift[r]) & 7);
}

// Shuffle controls: the bytes each half takes from the low and from the high register (0x80: none).
struct Shuffle {
    // The alignment is required by _mm_load_si128 in loadMasks.
    alignas(16) uint8_t fromLow[2][16];
    alignas(16) uint8_t fromHigh[2][16];
};

constexpr Shuffle makeShuffle(bool decipher) {
    Shuffle m{};
    for (int h = 0; h < 2; ++h)
        for (int p = 0; p < 16; ++p) {
            const int src = decipher ? decipherSource(h, p) : encipherSource(h, p);
            // Source 22 gives 0x80 in fromLow and 6 in fromHigh. The byte shuffle writes zero for
            // 0x80, so exactly one of the two registers supplies each byte and shuffle() can join
            // them with OR.
            m.fromLow[h][p] = static_cast<uint8_t>(src < 16 ? src : 0x80);
            m.fromHigh[h][p] = static_cast<uint8_t>(src >= 16 ? src - 16 : 0x80);
        }
    return m;
}

constexpr Shuffle kEncipherShuffle = makeShuffle(false);
constexpr Shuffle kDecipherShuffle = makeShuffle(true);

struct Masks {
    __m128i lowToLow, highToLow, lowToHigh, highToHigh;
};

AESNI_TARGET Masks loadMasks(const Shuffle& m) {
    auto at = [](const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); };
    return {at(m.fromLow[0]), at(m.fromHigh[0]), at(m.fromLow[1]), at(m.fromHigh[1])};
}

AESNI_TARGET inline void shuffle(__m128i& lo, __m128i& hi, const Masks& m) {
    // Both results need the old lo and hi, so neither is assigned until both are ready.
    const __m128i a = _mm_or_si128(_mm_shuffle_epi8(lo, m.lowToLow), _mm_shuffle_epi8(hi, m.highToLow));
    const __m128i b = _mm_or_si128(_mm_shuffle_epi8(lo, m.lowToHigh), _mm_shuffle_epi8(hi, m.highToHigh));
    lo = a;
    hi = b;
}

AESNI_TARGET inline __m128i load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
AESNI_TARGET inline void store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// The column words are the key bytes in order on these (little-endian) processors.
struct RoundKeys {
    __m128i k[15][2];
};

AESNI_TARGET RoundKeys loadKeys(const uint32_t* words) {
    RoundKeys rk;
    for (int r = 0; r < 15; ++r) {
        rk.k[r][0] = load128(words + 8 * r);
        rk.k[r][1] = load128(words + 8 * r + 4);
    }
    return rk;
}

// Each block needs the cipher block before it, so the blocks go one at a time. lo and hi carry
// that block from one pass to the next, starting with the IV, and go back into chain at the end.
AESNI_TARGET void encryptCbcNi(const uint32_t* words, const uint8_t* in, uint8_t* out, size_t blocks, uint8_t chain[kBlock]) {
    const Masks m = loadMasks(kEncipherShuffle);
    const RoundKeys rk = loadKeys(words);
    __m128i lo = load128(chain), hi = load128(chain + 16);
    for (size_t i = 0; i < blocks; ++i) {
        lo = _mm_xor_si128(_mm_xor_si128(lo, load128(in + kBlock * i)), rk.k[0][0]);
        hi = _mm_xor_si128(_mm_xor_si128(hi, load128(in + kBlock * i + 16)), rk.k[0][1]);
        for (int r = 1; r < 14; ++r) {
            shuffle(lo, hi, m);
            lo = _mm_aesenc_si128(lo, rk.k[r][0]);
            hi = _mm_aesenc_si128(hi, rk.k[r][1]);
        }
        shuffle(lo, hi, m);
        lo = _mm_aesenclast_si128(lo, rk.k[14][0]);
        hi = _mm_aesenclast_si128(hi, rk.k[14][1]);
        store128(out + kBlock * i, lo);
        store128(out + kBlock * i + 16, hi);
    }
    store128(chain, lo);
    store128(chain + 16, hi);
}

// Blocks decipher independently, so four go through the rounds side by side.
AESNI_TARGET void decryptCbcNi(const uint32_t* words, const uint8_t* in, uint8_t* out, size_t blocks, uint8_t chain[kBlock]) {
    constexpr size_t kLanes = 4;
    const Masks m = loadMasks(kDecipherShuffle);
    const RoundKeys rk = loadKeys(words);
    __m128i prevLo = load128(chain), prevHi = load128(chain + 16);
    for (size_t i = 0; i < blocks;) {
        // Fewer than four remaining blocks go singly: 6 blocks run as 4, 1, 1.
        const size_t n = blocks - i >= kLanes ? kLanes : 1;
        // The cipher blocks are kept in cLo and cHi because each is XORed into the plain block
        // after it, and storing to out may already have overwritten them in in.
        __m128i cLo[kLanes], cHi[kLanes], lo[kLanes], hi[kLanes];
        for (size_t j = 0; j < n; ++j) {
            cLo[j] = load128(in + kBlock * (i + j));
            cHi[j] = load128(in + kBlock * (i + j) + 16);
            lo[j] = _mm_xor_si128(cLo[j], rk.k[14][0]);
            hi[j] = _mm_xor_si128(cHi[j], rk.k[14][1]);
        }
        // _mm_aesdec_si128 expects inner round keys that have been through InvMixColumns, so words
        // must be dec_.
        for (int r = 13; r > 0; --r)
            for (size_t j = 0; j < n; ++j) {
                shuffle(lo[j], hi[j], m);
                lo[j] = _mm_aesdec_si128(lo[j], rk.k[r][0]);
                hi[j] = _mm_aesdec_si128(hi[j], rk.k[r][1]);
            }
        for (size_t j = 0; j < n; ++j) {
            shuffle(lo[j], hi[j], m);
            lo[j] = _mm_aesdeclast_si128(lo[j], rk.k[0][0]);
            hi[j] = _mm_aesdeclast_si128(hi[j], rk.k[0][1]);
            store128(out + kBlock * (i + j), _mm_xor_si128(lo[j], prevLo));
            store128(out + kBlock * (i + j) + 16, _mm_xor_si128(hi[j], prevHi));
            prevLo = cLo[j];
            prevHi = cHi[j];
        }
        i += n;
    }
    store128(chain, prevLo);
    store128(chain + 16, prevHi);
}

// SSSE3 is needed as well, for the byte shuffle.
bool processorHasAes() { return __builtin_cpu_supports("aes") && __builtin_cpu_supports("ssse3"); }
#else
bool processorHasAes() { return false; }
#endif

// Chosen on the first call. It returns a reference so that setPath can replace the value.
Rijndael256::Path& currentPath() {
    static Rijndael256::Path p = processorHasAes() ? Rijndael256::Path::AesNi : Rijndael256::Path::Portable;
    return p;
}

// The messages give only the sizes, never the key or IV text.
void checkPair(const std::string& key, const std::string& iv) {
    if (key.size() != kBlock) throw std::invalid_argument("cipher key must be 32 bytes, it has " + std::to_string(key.size()));
    if (iv.size() != kBlock) throw std::invalid_argument("cipher IV must be 32 bytes, it has " + std::to_string(iv.size()));
}

// The text of the setting is never shown: it is a secret.
std::string cipherSetting(const char* name) {
    std::string value = platform::Settings::get(name);
    if (value.empty())
        throw std::runtime_error(std::string(name) + " is not set: give 32 ASCII characters in " +
                                 platform::Settings::file().string() + " or " +
                                 platform::Settings::environmentName(name));
    bool ascii = true;
    // Accepts 0x20 to 0x7e, space included. Reading the bytes as unsigned keeps those from 0x80 up
    // from turning negative where char is signed.
    for (unsigned char c : value) ascii = ascii && c >= 0x20 && c < 0x7f;
    if (value.size() != kBlock || !ascii)
        throw std::runtime_error(std::string(name) + " must be 32 printable ASCII characters (it has " +
                                 std::to_string(value.size()) + " bytes" + (ascii ? "" : ", not all ASCII") + ")");
    return value;
}

// The error names the preference but leaves out its deciphered value.
int parseDecimal(const std::string& key, const std::string& text) {
    if (auto v = platform::parseWholeNumber(text)) return *v;
    throw std::runtime_error("Crypt: the value of \"" + key + "\" is not a decimal integer");
}

}  // namespace

bool Rijndael256::available(Path p) { return p == Path::Portable || processorHasAes(); }

const char* Rijndael256::name(Path p) { return p == Path::AesNi ? "aes-ni" : "portable"; }

Rijndael256::Path Rijndael256::path() { return currentPath(); }

// Ciphers that already exist keep their path, since the constructor copies it.
void Rijndael256::setPath(Path p) {
    if (!available(p)) throw std::invalid_argument(std::string("Rijndael256: this processor has no ") + name(p) + " path");
    currentPath() = p;
}

// Expands 8 key words into 15 * 8 = 120, each the XOR of the word 8 places back and the previous
// word, which is transformed first at every fourth step.
Rijndael256::Rijndael256(std::string_view key) : path_(currentPath()) {
    if (key.size() != kBlock) throw std::invalid_argument("Rijndael256: the key must be 32 bytes");
    constexpr int kKeyWords = 8;
    constexpr int kWords = (kRounds + 1) * kColumns;
    uint8_t w[kWords * 4];
    std::memcpy(w, key.data(), kBlock);
    uint8_t rcon = 1;
    for (int i = kKeyWords; i < kWords; ++i) {
        uint8_t t[4];
        std::memcpy(t, w + 4 * (i - 1), 4);
        if (i % kKeyWords == 0) {
            // Saved because t[0] is overwritten before t[3] needs it.
            uint8_t first = t[0];
            t[0] = T.sbox[t[1]] ^ rcon;
            t[1] = T.sbox[t[2]];
            t[2] = T.sbox[t[3]];
            t[3] = T.sbox[first];
            // Used 14 times, for i = 8 to 112. After eight doublings it passes 0x80 and xtime
            // takes it to 0x1b.
            rcon = xtime(rcon);
        } else if (i % kKeyWords == 4) {  // the extra substitution of 256-bit keys
            for (auto& b : t) b = T.sbox[b];
        }
        for (int k = 0; k < 4; ++k) w[4 * i + k] = w[4 * (i - kKeyWords) + k] ^ t[k];
    }
    for (int i = 0; i < kWords; ++i) {
        enc_[i] = load32(w + 4 * i);
        // True for words 8 to 111, the keys of rounds 1 to 13. The first and last round keys are
        // used unchanged in both directions.
        const bool inner = i >= kColumns && i < kRounds * kColumns;
        dec_[i] = inner ? invMixColumn(enc_[i]) : enc_[i];
    }
}

void Rijndael256::encryptBlock(const uint8_t in[kBlock], uint8_t out[kBlock]) const {
    // XOR with a zero chain changes nothing, so one CBC block is the bare block cipher. The chain
    // left behind is thrown away.
    uint8_t zero[kBlock] = {};
    encryptCbc(in, out, 1, zero);
}

void Rijndael256::decryptBlock(const uint8_t in[kBlock], uint8_t out[kBlock]) const {
    uint8_t zero[kBlock] = {};
    decryptCbc(in, out, 1, zero);
}

void Rijndael256::encryptCbc(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t chain[kBlock]) const {
#ifdef RUMOWANA_AESNI
    if (path_ == Path::AesNi) return encryptCbcNi(enc_, in, out, blocks, chain);
#endif
    // chain is also the work buffer: the plain block is XORed in, enciphered in place and copied
    // out, which leaves it ready for the next block.
    for (size_t at = 0; at < blocks * kBlock; at += kBlock) {
        for (size_t i = 0; i < kBlock; ++i) chain[i] ^= in[at + i];
        encryptPortable(enc_, chain, chain);
        std::memcpy(out + at, chain, kBlock);
    }
}

void Rijndael256::decryptCbc(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t chain[kBlock]) const {
#ifdef RUMOWANA_AESNI
    if (path_ == Path::AesNi) return decryptCbcNi(dec_, in, out, blocks, chain);
#endif
    uint8_t plain[kBlock], next[kBlock];
    for (size_t at = 0; at < blocks * kBlock; at += kBlock) {
        // The cipher block is saved first, because out may be the same memory and the block
        // becomes the next chain value.
        std::memcpy(next, in + at, kBlock);
        decryptPortable(dec_, next, plain);
        for (size_t i = 0; i < kBlock; ++i) out[at + i] = plain[i] ^ chain[i];
        std::memcpy(chain, next, kBlock);
    }
}

std::string Crypt::encrypt(const std::string& plain, const std::string& key, const std::string& iv) {
    checkPair(key, iv);
    const Rijndael256 cipher(key);
    std::vector<uint8_t> bytes(plain.begin(), plain.end());
    // Rounds up to whole blocks: 5 bytes become 32, 33 become 64, and 32 stay 32.
    bytes.resize((bytes.size() + kBlock - 1) / kBlock * kBlock, 0);
    // A copy, since encryptCbc overwrites the chain.
    uint8_t chain[kBlock];
    std::memcpy(chain, iv.data(), kBlock);
    cipher.encryptCbc(bytes.data(), bytes.data(), bytes.size() / kBlock, chain);
    return platform::base64Encode(bytes);
}

std::string Crypt::decrypt(const std::string& b64, const std::string& key, const std::string& iv) {
    checkPair(key, iv);
    // Decoded straight into the result and deciphered where it lies.
    std::string out;
    if (!platform::base64DecodeTo(b64, out)) throw std::runtime_error("the text is not Base64");
    // Zero bytes pass this check and give empty text.
    if (out.size() % kBlock != 0)
        throw std::runtime_error(std::to_string(out.size()) + " bytes are not a whole number of 32-byte blocks");
    const Rijndael256 cipher(key);
    uint8_t chain[kBlock];
    std::memcpy(chain, iv.data(), kBlock);
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    cipher.decryptCbc(bytes, bytes, out.size() / kBlock, chain);
    while (!out.empty() && out.back() == '\0') out.pop_back();
    return out;
}

std::string Crypt::sKy() { return cipherSetting("cipher_key"); }
std::string Crypt::sIV() { return cipherSetting("cipher_iv"); }

std::string Crypt::Decrypt(const std::string& prm_text_to_decrypt) {
    // Read before logging, so a missing or malformed setting throws before anything is logged. The
    // logged text is the enciphered input, not the result.
    const std::string key = sKy(), iv = sIV();
    platform::Log::info(platform::logHead(prm_text_to_decrypt));
    return decrypt(prm_text_to_decrypt, key, iv);
}

std::string Crypt::Encrypt(const std::string& prm_text_to_encrypt) { return encrypt(prm_text_to_encrypt, sKy(), sIV()); }

void Crypt::SetString(const std::string& key, const std::string& val) {
    platform::Prefs::setString(Encrypt(key), Encrypt(val));
}

// Stored as decimal text, so GetString can read it too.
void Crypt::SetInt(const std::string& key, int val) { SetString(key, std::to_string(val)); }

std::string Crypt::GetString(const std::string& key, const std::string& def) {
    const std::string name = Encrypt(key);
    // Asking for the key first tells a stored empty text, which is returned as such, from an
    // absent one, which gives def.
    if (!platform::Prefs::hasKey(name)) return def;
    return Decrypt(platform::Prefs::getString(name, ""));
}

std::string Crypt::GetString(const std::string& key) { return Decrypt(platform::Prefs::getString(Encrypt(key), "")); }

int Crypt::GetInt(const std::string& key, int def) {
    const std::string name = Encrypt(key);
    // def covers only an absent key; a stored value that is not a number throws.
    if (!platform::Prefs::hasKey(name)) return def;
    return parseDecimal(key, Decrypt(platform::Prefs::getString(name, "")));
}

int Crypt::GetInt(const std::string& key) {
    // Without this check an absent key would reach parseDecimal as empty text and be reported as a
    // bad value.
    if (!HasKey(key)) throw std::runtime_error("Crypt: no preference \"" + key + "\"");
    return parseDecimal(key, GetString(key));
}

// Returns the value still enciphered; only the name goes through the cipher here.
std::string Crypt::GetRaw(const std::string& key) { return platform::Prefs::getString(Encrypt(key), ""); }

bool Crypt::HasKey(const std::string& key) { return platform::Prefs::hasKey(Encrypt(key)); }

}  // namespace com::zelkora
