// Every flag change in a tap handler writes the whole state through to the device; this is what
// one such change costs with a long playthrough behind it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "framework/state/GameStat.h"
#include "platform/Base64.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Nrbf.h"
#include "platform/Prefs.h"

using com::zelkora::adv::GameStat;
namespace fs = std::filesystem;

namespace {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "rumowana-statebench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void fill(platform::NetDictionary& d, int entries) {
    for (int i = 0; i < entries; ++i)
        d.set("itm_" + std::to_string(i), i % 4 == 0 ? std::to_string(i) : (i % 2 ? "true" : "false"));
}

// Serialise, encode, store and flush (fsync and rename included).
void Save(benchmark::State& state) {
    TempFolder dir;
    platform::Prefs::open(dir.path());
    {
        platform::Engine engine;
        engine.createScene("env").createRoot("GameStat").addComponent<GameStat>();
        fill(GameStat::instance->状態リスト, static_cast<int>(state.range(0)));
        for (auto _ : state) GameStat::save();
        state.counters["bytes"] = static_cast<double>(platform::Prefs::getString("zelkoradata_0").size());
    }
    platform::Prefs::close();
    platform::Log::clear();
}
BENCHMARK(Save)->ArgName("entries")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The part that runs in memory, without the device.
void SerialiseAndEncode(benchmark::State& state) {
    platform::NetDictionary d;
    fill(d, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string text = platform::base64Encode(platform::nrbf::writeStringDictionary(d));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(SerialiseAndEncode)->ArgName("entries")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
