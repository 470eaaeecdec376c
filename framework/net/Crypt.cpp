#include "framework/net/Crypt.h"

#include <array>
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

constexpr uint8_t xtime(uint8_t a) { return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0)); }

constexpr uint8_t gmul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

struct Tables {
    std::array<uint8_t, 256> sbox{}, inv{};
    std::array<uint8_t, 256> m2{}, m3{}, m9{}, m11{}, m13{}, m14{};
};

constexpr uint8_t rotl8(uint8_t b, int n) { return static_cast<uint8_t>((b << n) | (b >> (8 - n))); }

constexpr Tables makeTables() {
    Tables t;
    // Powers of the generator 3 give the multiplicative inverses.
    std::array<uint8_t, 256> exp{}, log{};
    uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = static_cast<uint8_t>(i);
        x = gmul(x, 3);
    }
    for (int i = 0; i < 256; ++i) {
        uint8_t b = i == 0 ? 0 : exp[(255 - log[i]) % 255];
        uint8_t s = b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63;
        t.sbox[i] = s;
        t.inv[s] = static_cast<uint8_t>(i);
        auto a = static_cast<uint8_t>(i);
        t.m2[i] = gmul(a, 2);
        t.m3[i] = gmul(a, 3);
        t.m9[i] = gmul(a, 9);
        t.m11[i] = gmul(a, 11);
        t.m13[i] = gmul(a, 13);
        t.m14[i] = gmul(a, 14);
    }
    return t;
}

constexpr Tables T = makeTables();
static_assert(T.sbox[0x00] == 0x63 && T.sbox[0x53] == 0xed && T.inv[0x63] == 0x00);

// Row shifts for a 256-bit block (Nb = 8): rows 1, 2, 3 move left by 1, 3 and 4 columns.
constexpr int kShift[4] = {0, 1, 3, 4};
constexpr int kColumns = 8;

// State byte of row r, column c sits at r + 4c, as the block arrives.
void shiftRows(uint8_t s[kBlock]) {
    uint8_t t[kBlock];
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < 4; ++r) t[r + 4 * c] = s[r + 4 * ((c + kShift[r]) % kColumns)];
    std::memcpy(s, t, kBlock);
}

void invShiftRows(uint8_t s[kBlock]) {
    uint8_t t[kBlock];
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < 4; ++r) t[r + 4 * ((c + kShift[r]) % kColumns)] = s[r + 4 * c];
    std::memcpy(s, t, kBlock);
}

void mixColumns(uint8_t s[kBlock]) {
    for (int c = 0; c < kColumns; ++c) {
        uint8_t* a = s + 4 * c;
        uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = T.m2[a0] ^ T.m3[a1] ^ a2 ^ a3;
        a[1] = a0 ^ T.m2[a1] ^ T.m3[a2] ^ a3;
        a[2] = a0 ^ a1 ^ T.m2[a2] ^ T.m3[a3];
        a[3] = T.m3[a0] ^ a1 ^ a2 ^ T.m2[a3];
    }
}

void invMixColumns(uint8_t s[kBlock]) {
    for (int c = 0; c < kColumns; ++c) {
        uint8_t* a = s + 4 * c;
        uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = T.m14[a0] ^ T.m11[a1] ^ T.m13[a2] ^ T.m9[a3];
        a[1] = T.m9[a0] ^ T.m14[a1] ^ T.m11[a2] ^ T.m13[a3];
        a[2] = T.m13[a0] ^ T.m9[a1] ^ T.m14[a2] ^ T.m11[a3];
        a[3] = T.m11[a0] ^ T.m13[a1] ^ T.m9[a2] ^ T.m14[a3];
    }
}

void addRoundKey(uint8_t s[kBlock], const uint8_t* k) {
    for (size_t i = 0; i < kBlock; ++i) s[i] ^= k[i];
}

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
    for (unsigned char c : value) ascii = ascii && c >= 0x20 && c < 0x7f;
    if (value.size() != kBlock || !ascii)
        throw std::runtime_error(std::string(name) + " must be 32 printable ASCII characters (it has " +
                                 std::to_string(value.size()) + " bytes" + (ascii ? "" : ", not all ASCII") + ")");
    return value;
}

int parseDecimal(const std::string& key, const std::string& text) {
    if (auto v = platform::parseWholeNumber(text)) return *v;
    throw std::runtime_error("Crypt: the value of \"" + key + "\" is not a decimal integer");
}

}  // namespace

Rijndael256::Rijndael256(std::string_view key) {
    if (key.size() != kBlock) throw std::invalid_argument("Rijndael256: the key must be 32 bytes");
    constexpr int kKeyWords = 8;
    constexpr int kWords = (kRounds + 1) * kColumns;
    uint8_t* w = roundKeys_;
    std::memcpy(w, key.data(), kBlock);
    uint8_t rcon = 1;
    for (int i = kKeyWords; i < kWords; ++i) {
        uint8_t t[4];
        std::memcpy(t, w + 4 * (i - 1), 4);
        if (i % kKeyWords == 0) {
            uint8_t first = t[0];
            t[0] = T.sbox[t[1]] ^ rcon;
            t[1] = T.sbox[t[2]];
            t[2] = T.sbox[t[3]];
            t[3] = T.sbox[first];
            rcon = xtime(rcon);
        } else if (i % kKeyWords == 4) {  // the extra substitution of 256-bit keys
            for (auto& b : t) b = T.sbox[b];
        }
        for (int k = 0; k < 4; ++k) w[4 * i + k] = w[4 * (i - kKeyWords) + k] ^ t[k];
    }
}

void Rijndael256::encryptBlock(const uint8_t in[kBlock], uint8_t out[kBlock]) const {
    uint8_t s[kBlock];
    std::memcpy(s, in, kBlock);
    addRoundKey(s, roundKeys_);
    for (int round = 1; round <= kRounds; ++round) {
        for (auto& b : s) b = T.sbox[b];
        shiftRows(s);
        if (round != kRounds) mixColumns(s);
        addRoundKey(s, roundKeys_ + round * kBlock);
    }
    std::memcpy(out, s, kBlock);
}

void Rijndael256::decryptBlock(const uint8_t in[kBlock], uint8_t out[kBlock]) const {
    uint8_t s[kBlock];
    std::memcpy(s, in, kBlock);
    addRoundKey(s, roundKeys_ + kRounds * kBlock);
    for (int round = kRounds - 1; round >= 0; --round) {
        invShiftRows(s);
        for (auto& b : s) b = T.inv[b];
        addRoundKey(s, roundKeys_ + round * kBlock);
        if (round != 0) invMixColumns(s);
    }
    std::memcpy(out, s, kBlock);
}

std::string Crypt::encrypt(const std::string& plain, const std::string& key, const std::string& iv) {
    checkPair(key, iv);
    const Rijndael256 cipher(key);
    std::vector<uint8_t> bytes(plain.begin(), plain.end());
    bytes.resize((bytes.size() + kBlock - 1) / kBlock * kBlock, 0);
    uint8_t chain[kBlock];
    std::memcpy(chain, iv.data(), kBlock);
    for (size_t at = 0; at < bytes.size(); at += kBlock) {
        for (size_t i = 0; i < kBlock; ++i) chain[i] ^= bytes[at + i];
        cipher.encryptBlock(chain, chain);
        std::memcpy(bytes.data() + at, chain, kBlock);
    }
    return platform::base64Encode(bytes);
}

std::string Crypt::decrypt(const std::string& b64, const std::string& key, const std::string& iv) {
    checkPair(key, iv);
    auto bytes = platform::base64Decode(b64);
    if (!bytes) throw std::runtime_error("the text is not Base64");
    if (bytes->size() % kBlock != 0)
        throw std::runtime_error(std::to_string(bytes->size()) + " bytes are not a whole number of 32-byte blocks");
    const Rijndael256 cipher(key);
    std::string out(bytes->size(), '\0');
    uint8_t chain[kBlock], plain[kBlock];
    std::memcpy(chain, iv.data(), kBlock);
    for (size_t at = 0; at < bytes->size(); at += kBlock) {
        cipher.decryptBlock(bytes->data() + at, plain);
        for (size_t i = 0; i < kBlock; ++i) out[at + i] = static_cast<char>(plain[i] ^ chain[i]);
        std::memcpy(chain, bytes->data() + at, kBlock);
    }
    while (!out.empty() && out.back() == '\0') out.pop_back();
    return out;
}

std::string Crypt::sKy() { return cipherSetting("cipher_key"); }
std::string Crypt::sIV() { return cipherSetting("cipher_iv"); }

std::string Crypt::Decrypt(const std::string& prm_text_to_decrypt) {
    const std::string key = sKy(), iv = sIV();
    platform::Log::info(platform::logHead(prm_text_to_decrypt));
    return decrypt(prm_text_to_decrypt, key, iv);
}

std::string Crypt::Encrypt(const std::string& prm_text_to_encrypt) { return encrypt(prm_text_to_encrypt, sKy(), sIV()); }

void Crypt::SetString(const std::string& key, const std::string& val) {
    platform::Prefs::setString(Encrypt(key), Encrypt(val));
}

void Crypt::SetInt(const std::string& key, int val) { SetString(key, std::to_string(val)); }

std::string Crypt::GetString(const std::string& key, const std::string& def) {
    const std::string name = Encrypt(key);
    if (!platform::Prefs::hasKey(name)) return def;
    return Decrypt(platform::Prefs::getString(name, ""));
}

std::string Crypt::GetString(const std::string& key) { return Decrypt(platform::Prefs::getString(Encrypt(key), "")); }

int Crypt::GetInt(const std::string& key, int def) {
    const std::string name = Encrypt(key);
    if (!platform::Prefs::hasKey(name)) return def;
    return parseDecimal(key, Decrypt(platform::Prefs::getString(name, "")));
}

int Crypt::GetInt(const std::string& key) {
    if (!HasKey(key)) throw std::runtime_error("Crypt: no preference \"" + key + "\"");
    return parseDecimal(key, GetString(key));
}

std::string Crypt::GetRaw(const std::string& key) { return platform::Prefs::getString(Encrypt(key), ""); }

bool Crypt::HasKey(const std::string& key) { return platform::Prefs::hasKey(Encrypt(key)); }

}  // namespace com::zelkora
