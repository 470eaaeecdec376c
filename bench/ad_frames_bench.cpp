// The configuration's ad frames are read on the main thread at start-up; the time must grow in
// step with the number of frames, however many a server sends.
#include <benchmark/benchmark.h>

#include <string>

#include <pugixml.hpp>

#include "ads/AdWakuVars.h"

namespace {

std::string frames(int64_t n) {
    std::string xml = "<c>";
    for (int64_t i = 0; i < n; ++i)
        xml += "<waku name=\"f" + std::to_string(i) + "\" type=\"banner\"><asp name=\"nend\" rate=\"100\"/></waku>";
    return xml + "</c>";
}

void BM_ReadAdFrames(benchmark::State& state) {
    const std::string xml = frames(state.range(0));
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(com::zelkora::ad::AdWakuVars::fromDocument(doc));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadAdFrames)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
