#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Opening a web page or a mail in the device's own apps. The stand-in opens nothing: every address
// asked for is recorded in order and logged, so tests and the console player can see it.
class OpenUrl {
public:
    // Whatever the address is; the game checks where it came from before asking.
    static void open(const std::string& url);
    static const std::vector<std::string>& opened();
    static void clear();
    // Sees each address as it is asked for (the console player).
    static void setSink(std::function<void(const std::string&)> sink);

    // An "http://" or "https://" address (scheme in any letter case) with a host, and no space or
    // control character anywhere: nothing else of a server's text may reach the device's apps.
    static bool isWebAddress(std::string_view url);
    // One plain mail address, local@domain: nothing that could add recipients, headers or a body
    // to a "mailto:" (no "?", "&", "%", "#", ",", ";", spaces or controls).
    static bool isPlainMailAddress(std::string_view address);
    // Percent-encoding of the text's UTF-8 bytes; only A-Z a-z 0-9 - _ . ~ stay as they are.
    static std::string escape(std::string_view text);
};

}  // namespace platform
