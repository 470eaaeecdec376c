#include "framework/net/XmlLoader.h"

#include <stdexcept>

#include "framework/net/Crypt.h"
#include "framework/net/Report.h"
#include "framework/net/Secret.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/StrictXml.h"

namespace com::zelkora {
namespace {

std::string innerText(const pugi::xml_node& node) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
    std::string out;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) out += innerText(n);
    return out;
}

std::string describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace

platform::Sequence XmlLoader::LoadingXml(std::string url, std::function<void(pugi::xml_document&)> onComplete,
                                         std::function<void()> onError) {
    // The sequence runs on the caller's element; if this loader goes first, nothing of it may be touched.
    const std::weak_ptr<Component> self = weak_from_this();
    const bool owned = !self.expired();
    auto gone = [&] { return owned && self.expired(); };

    platform::Log::info(url);
    auto request = platform::HttpRequest::get(url);
    const platform::WaitUntil answered = request->wait();
    co_await platform::waitUntil([&] { return gone() || answered.condition(); });
    if (gone()) {
        // The caller still waits on one of its callbacks.
        platform::Log::warning(url + " の読込中にローダーが消えました");
        if (onError) onError();
        co_return;
    }
    // No reply at all is told apart from a bad one: nothing came to decipher. Either way the log
    // says the real cause, not what deciphering or parsing an empty body would; the request has
    // said it already, once, as its wait ended.
    if (noReply(*request)) {
        platform::Log::info("cannt load confstring");
        if (onError) onError();
        co_return;
    }
    if (!request->failure().empty()) {  // an HTTP error status
        if (onError) onError();
        co_await platform::nextFrame();
        co_return;
    }

    const std::string body = request->body();
    platform::Log::info(url + platform::logHead(body));

    std::string text;
    std::exception_ptr undecipherable;
    try {
        text = Crypt::Decrypt(body);
    } catch (...) {
        undecipherable = std::current_exception();
    }
    if (undecipherable) {
        // Like every other bad reply: the caller hears of it instead of waiting for ever.
        platform::Log::error(url + " の応答を復号できません: " + describe(undecipherable));
        if (onError) onError();
    } else {
        // Network keys never reach the log in the clear.
        const std::string shown = platform::logHead(maskSecretParams(text));
        platform::Log::info(url + shown);
        std::exception_ptr failure;
        try {
            const auto parsed = platform::parseStrictly(doc, text, pugi::parse_default, pugi::encoding_utf8);
            if (!parsed)
                throw std::runtime_error("XML parse error: " + parsed.description + " at offset " +
                                         std::to_string(parsed.offset));
            読込済 = true;
            if (onComplete) onComplete(doc);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            refusal = describe(failure);
            platform::Log::info(url + shown + refusal);
            if (onError) onError();
        }
    }
    co_await platform::nextFrame();
}

std::string XmlLoader::getString(const std::string& path) {
    pugi::xpath_node found = doc.select_node(path.c_str());
    if (found.attribute()) return found.attribute().value();
    if (found.node()) return innerText(found.node());
    throw std::runtime_error("XmlLoader: nothing selected by " + path);
}

std::string XmlLoader::getInt(const std::string& path) { return getString(path); }

bool XmlLoader::isGamePreference(const std::string& name) {
    static const std::string kSaved = "zelkoradata_";
    if (name.compare(0, kSaved.size(), kSaved) == 0) return true;
    if (name == "指定スロット" || name == "uuid" || name == "広告報酬発生" || name == "場所") return true;
    for (const char* hint : {"ヒント1", "ヒント2", "ヒント3"}) {
        const std::string suffix = hint;
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const size_t digits = name.size() - suffix.size();
        bool allDigits = true;
        for (size_t i = 0; i < digits; ++i) allDigits = allDigits && name[i] >= '0' && name[i] <= '9';
        if (allDigits) return true;
    }
    return false;
}

void XmlLoader::saveVarsToPrefsFromXmlLoader(const pugi::xml_document& x) {
    for (const pugi::xpath_node& found : x.select_nodes("/*//conf")) {
        const pugi::xml_node conf = found.node();
        const std::string name = conf.attribute("name").value();
        const std::string value = conf.attribute("value").value();
        if (isGamePreference(name)) {
            platform::Log::warning("conf \"" + name + "\" はゲームの記録なので上書きしません");
            continue;
        }
        try {
            platform::Prefs::setString(name, value);
        } catch (const std::invalid_argument& e) {
            platform::Log::warning("conf \"" + name + "\" を保存できません: " + e.what());
        }
    }
    try {
        platform::Prefs::save();
    } catch (const platform::PrefsWriteError&) {
        // Like a save during play: the settings stay in memory and the game goes on (the store has
        // told the player that nothing will be kept).
    }
}

}  // namespace com::zelkora
