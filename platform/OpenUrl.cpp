/*
 * Keeps a running list of the addresses asked for, and checks web and mail addresses as text. The
 * checks stand apart: open() calls neither, so a caller holding outside text runs them first. The
 * list and the sink are process-wide, and clear() empties the list but leaves the sink set.
 */
#include "platform/OpenUrl.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/Url.h"

namespace platform {
namespace {

std::vector<std::string>& record() {
    static std::vector<std::string> r;
    return r;
}
std::function<void(const std::string&)>& sinkFn() {
    static std::function<void(const std::string&)> s;
    return s;
}

bool isControlOrSpace(unsigned char c) { return c <= 0x20 || c == 0x7F; }
bool isAsciiAlnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

void OpenUrl::open(const std::string& url) {
    // Recorded before the sink runs, so a sink that reads opened() already finds this address
    // last.
    record().push_back(url);
    Log::info("OpenURL " + url);
    if (sinkFn()) sinkFn()(url);
}

const std::vector<std::string>& OpenUrl::opened() { return record(); }
void OpenUrl::clear() { record().clear(); }
void OpenUrl::setSink(std::function<void(const std::string&)> sink) { sinkFn() = std::move(sink); }

bool OpenUrl::isWebAddress(std::string_view url) {
    size_t rest = 0;
    if (startsWithNoCase(url, "http://")) rest = 7;
    else if (startsWithNoCase(url, "https://")) rest = 8;
    else return false;
    if (std::any_of(url.begin(), url.end(), [](char c) { return isControlOrSpace(static_cast<unsigned char>(c)); }))
        return false;
    const std::string_view after = url.substr(rest);
    // A backslash ends the authority too, since browsers read it as a slash: for a\@b the host is
    // a, not b. With no such character, end is npos and substr takes everything.
    const size_t end = after.find_first_of("/?#\\");
    const std::string_view authority = after.substr(0, end);
    // The host is what follows any user part; an empty one would let the path pose as a host.
    const size_t at = authority.rfind('@');
    const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    // A leading colon is a port without a host, so an authority of just ":80" is refused.
    return !host.empty() && host[0] != ':';
}

bool OpenUrl::isPlainMailAddress(std::string_view address) {
    const size_t at = address.find('@');
    // The second search starts after the first @, so an address with two of them is refused.
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view local = address.substr(0, at), domain = address.substr(at + 1);
    if (local.empty() || domain.empty()) return false;
    static constexpr std::string_view kLocalExtra = ".!$'*+=^_`{|}~-";
    for (char ch : local) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isAsciiAlnum(c) && kLocalExtra.find(ch) == std::string_view::npos) return false;
    }
    if (local.front() == '.' || local.back() == '.') return false;
    for (char ch : domain) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isAsciiAlnum(c) && ch != '.' && ch != '-') return false;
    }
    // A domain without a dot passes; only leading, trailing and doubled dots are refused.
    return domain.front() != '.' && domain.back() != '.' && domain.find("..") == std::string_view::npos;
}

std::string OpenUrl::escape(std::string_view text) { return percentEncode(text); }

}  // namespace platform
