#pragma once
// A fresh cipher key or IV for one test run: no pair lives in the source, not even a test's.
#include <random>
#include <string>

namespace testsupport {

inline std::string randomCipherText() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device rd;
    std::string out;
    for (int i = 0; i < 32; ++i) out += alphabet[rd() % (sizeof(alphabet) - 1)];
    return out;
}

}  // namespace testsupport
