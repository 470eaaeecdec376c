#include "framework/net/Util.h"

namespace com::zelkora {

std::string Util::replaceUrl(std::string url, const Params& param) {
    for (const auto& [key, value] : param) {
        const std::string placeholder = "#" + key + "#";
        // Search on after each replacement: a value holding its own placeholder must not loop.
        for (size_t at = url.find(placeholder); at != std::string::npos; at = url.find(placeholder, at)) {
            url.replace(at, placeholder.size(), value);
            at += value.size();
        }
    }
    return url;
}

}  // namespace com::zelkora
