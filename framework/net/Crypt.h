#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace com::zelkora {

// Rijndael with a 256-bit key and a 256-bit block (not AES, whose block is 128 bits), CBC, zero padding,
// Base64 text outside. The IV is fixed, so the same text always enciphers the same way: an enciphered
// preference name can be found again.
class Crypt {
public:
    static std::string sKy();  // Settings "cipher_key": 32 ASCII characters, else std::runtime_error
    static std::string sIV();  // Settings "cipher_iv": the same rule

    // Logs the input (its head, when long) at info level. Throws std::runtime_error on text that is not Base64 or whose
    // bytes are not whole 32-byte blocks. Trailing NUL characters (the padding) are removed.
    static std::string Decrypt(const std::string& prm_text_to_decrypt);
    // Empty text gives empty text; otherwise zero bytes up to the next multiple of 32 (none when the
    // length is one already).
    static std::string Encrypt(const std::string& prm_text_to_encrypt);

    // Enciphered preferences: name and value both pass through Encrypt. The game uses none of them.
    static void SetString(const std::string& key, const std::string& val);  // no flush
    static void SetInt(const std::string& key, int val);
    static std::string GetString(const std::string& key, const std::string& def);
    static std::string GetString(const std::string& key);  // absent reads as empty text
    // Throws std::runtime_error when the stored value is not a decimal integer.
    static int GetInt(const std::string& key, int def);
    static int GetInt(const std::string& key);  // absent is an error too
    static std::string GetRaw(const std::string& key);
    static bool HasKey(const std::string& key);

    // The same cipher with an explicit pair (the house server, tests). key and iv must be 32 bytes each
    // (std::invalid_argument). These do not log.
    static std::string decrypt(const std::string& b64, const std::string& key, const std::string& iv);
    static std::string encrypt(const std::string& plain, const std::string& key, const std::string& iv);
};

// The block cipher itself: Rijndael, Nk = 8, Nb = 8, 14 rounds.
class Rijndael256 {
public:
    static constexpr size_t kBlock = 32;
    // How the rounds are worked out: portable table lookups on 32-bit columns, or the processor's AES
    // round instructions (x86 AES-NI), whose 128-bit row shifts byte shuffles turn into this
    // block's. Both give the same bytes.
    enum class Path { Portable, AesNi };
    static bool available(Path p);
    static const char* name(Path p);  // "portable", "aes-ni"
    // The path that ciphers made from now on take: the fastest this processor has, unless set
    // (tests run both). Setting one that is not available throws std::invalid_argument.
    static Path path();
    static void setPath(Path p);

    explicit Rijndael256(std::string_view key);  // 32 bytes, else std::invalid_argument
    void encryptBlock(const uint8_t in[kBlock], uint8_t out[kBlock]) const;
    void decryptBlock(const uint8_t in[kBlock], uint8_t out[kBlock]) const;
    // Cipher block chaining over whole blocks; chain holds the IV and is left at the last cipher block.
    // in and out may be the same.
    void encryptCbc(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t chain[kBlock]) const;
    void decryptCbc(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t chain[kBlock]) const;

private:
    static constexpr int kRounds = 14;
    static constexpr int kColumns = 8;
    Path path_;
    // Column words, row r in bits 8r: the round keys, and for decipher the same with InvMixColumns
    // applied to rounds 1 to 13 (the equivalent inverse cipher).
    uint32_t enc_[(kRounds + 1) * kColumns];
    uint32_t dec_[(kRounds + 1) * kColumns];
};

}  // namespace com::zelkora
