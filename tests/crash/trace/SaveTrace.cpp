// Preloaded into the optimised player for the reference run of the kill test: before the store
// replaces playerprefs.xml, the new file is appended to $RUMOWANA_SAVE_TRACE, so the test knows
// every state the game ever had on disk. Nothing of the game changes.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    static const char kStore[] = "playerprefs.xml";
    const char* trace = std::getenv("RUMOWANA_SAVE_TRACE");
    const size_t n = std::strlen(to), m = sizeof kStore - 1;
    if (trace && n >= m && std::strcmp(to + n - m, kStore) == 0) {
        FILE* in = std::fopen(from, "rb");
        FILE* out = std::fopen(trace, "ab");
        if (in && out) {
            char buffer[65536];
            for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) std::fwrite(buffer, 1, got, out);
            std::fputs("\n\x1e\n", out);  // a record separator: the store writes control characters as references
        }
        if (in) std::fclose(in);
        if (out) std::fclose(out);
    }
    return real(from, to);
}
