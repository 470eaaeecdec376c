// The start-up deciphers the whole configuration on the main thread between two frames; a large
// reply must not cost a visible stall.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "framework/net/Crypt.h"
#include "platform/Log.h"
#include "platform/Settings.h"

using com::zelkora::Crypt;
using com::zelkora::Rijndael256;

namespace {

// A throwaway pair for this run only.
std::string randomHalf(std::mt19937& g) {
    std::string s;
    for (int i = 0; i < 32; ++i) s += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[g() % 62];
    return s;
}

// About 64 KiB of configuration: many conf entries with Japanese names.
std::string bigDocument() {
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n";
    for (int i = 0; doc.size() < 64 * 1024 - 64; ++i)
        doc += "  <conf name=\"設定" + std::to_string(i) + "\" value=\"値" + std::to_string(i * 7) + "\"/>\n";
    doc += "</config>\n";
    return doc;
}

// Which way the rounds ran, and the size of what went through.
std::string pathLabel() { return std::string(Rijndael256::name(Rijndael256::path())) + " path, 64 KiB"; }

void setUpPair() {
    std::mt19937 g(std::random_device{}());
    platform::Settings::set("cipher_key", randomHalf(g));
    platform::Settings::set("cipher_iv", randomHalf(g));
}

void BM_Decrypt64KiB(benchmark::State& state) {
    setUpPair();
    const std::string reply = Crypt::Encrypt(bigDocument());
    for (auto _ : state) {
        benchmark::DoNotOptimize(Crypt::Decrypt(reply));
        platform::Log::clear();  // Decrypt logs each reply
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
    state.SetLabel(pathLabel());
}
BENCHMARK(BM_Decrypt64KiB);

// The same on the portable path, for processors without AES instructions.
void BM_Decrypt64KiBPortable(benchmark::State& state) {
    const Rijndael256::Path fastest = Rijndael256::path();
    Rijndael256::setPath(Rijndael256::Path::Portable);
    BM_Decrypt64KiB(state);
    Rijndael256::setPath(fastest);
}
BENCHMARK(BM_Decrypt64KiBPortable);

void BM_Encrypt64KiB(benchmark::State& state) {
    setUpPair();
    const std::string doc = bigDocument();
    for (auto _ : state) benchmark::DoNotOptimize(Crypt::Encrypt(doc));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
    state.SetLabel(pathLabel());
}
BENCHMARK(BM_Encrypt64KiB);

}  // namespace

BENCHMARK_MAIN();
