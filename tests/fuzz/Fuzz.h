#pragma once
// Shared by the fuzz harnesses. Each harness defines LLVMFuzzerTestOneInput; libFuzzer drives it
// under `./dev fuzz`, and Replay.cpp drives it over the kept corpus in the ordinary test run.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// A broken property is a finding: say which and stop, so libFuzzer keeps the input.
inline void check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    abort();
}

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// One folder for the whole run (in memory when the machine has /dev/shm: stores flush with fsync),
// removed at exit.
inline const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "rumowana-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) abort();
        return std::filesystem::path(pattern);
    }();
    static const int cleanup = atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    });
    (void)cleanup;
    return path;
}

// The game logs every step; a fuzzing run would drown in it.
inline void quiet() { platform::Log::clear(); }

}  // namespace fuzz
