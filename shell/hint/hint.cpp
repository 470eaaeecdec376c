/*
 * Downloads the hint document as XML, tidies its texts and answers lookups by hint id. start()
 * publishes the component as `instance` and begins the download; when the document arrives, ヒント作成
 * fills an ordered id list and a map together. The static getters go through `instance` to the
 * map, and return a fixed failure text as long as the component or the id is absent, so callers
 * need not wait for the download.
 */
#include "shell/hint/hint.h"

#include <exception>

#include "framework/env/GameEnv.h"
#include "framework/net/Util.h"
#include "framework/net/XmlLoader.h"
#include "platform/Log.h"
#include "platform/Settings.h"

using com::zelkora::GameEnv;
using platform::Log;

hint* hint::instance = nullptr;

std::string hintobj::ToString() const {
    return "場所=" + 場所 + "/タイトル=" + タイトル + "/ヒント１=" + ヒント1 + "/ヒント２=" + ヒント2 + "/ヒント3=" + ヒント3;
}

void hint::start() {
    instance = this;
    startSequence(取得());
}

void hint::onDestroy() {
    // A component that started later may already have taken the place; it must not be cleared by
    // the older one going away.
    if (instance == this) instance = nullptr;
}

platform::Sequence hint::取得() {
    // The names must match the marks between # signs in URLテンプレート.
    const com::zelkora::Util::Params params{{"OS", GameEnv::OS}, {"バージョン", GameEnv::バージョン}, {"aid", GameEnv::aid}};
    const std::string url = com::zelkora::Util::replaceUrl(platform::Settings::get("server") + URLテンプレート, params);
    auto& loader = element().addComponent<com::zelkora::XmlLoader>();
    auto self = platform::handleOf(this);
    auto onLoaded = [self](pugi::xml_document& doc) {
        hint* h = self.get();
        if (!h) return;
        // An exception ends the reading here and is logged; entries stored before it stay
        // available.
        try {
            h->ヒント作成(doc);
        } catch (const std::exception& e) {
            Log::info(e.what());
        }
    };
    // The failure callback may run after the loader is gone, so it asks a handle; without a loader
    // the plain info message is used.
    auto loaded = platform::handleOf(&loader);
    auto onFailed = [loaded] {
        // A document that came but is malformed is the server's to mend: the terminal shows it
        // (the loader has logged why).
        const com::zelkora::XmlLoader* l = loaded.get();
        if (l && !l->refusal.empty())
            Log::warning("ヒントの取得でエラーが発生しました");
        else
            Log::info("ヒントの取得でエラーが発生しました");
    };
    // The download runs as its own sequence. This one ends after a frame without waiting for it,
    // so the end of 取得 does not mean the hints are there.
    startSequence(loader.LoadingXml(url, onLoaded, onFailed));
    co_await platform::nextFrame();
}

// Escapes are turned into line breaks before trimming, so that escaped breaks at the ends go as
// well: \nA\nB becomes A, a line break, B. A lone backslash at the very end has no partner and is
// kept.
std::string hint::ヒント文整形(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    // Trimmed like the server's editors expect, the ideographic space of Japanese text included.
    static const std::string kIdeographicSpace = "\xE3\x80\x80", kNoBreakSpace = "\xC2\xA0";
    auto ascii = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t b = 0, e = out.size();
    // Each pass removes one character, so mixed runs of ASCII and wide spaces are consumed in
    // whatever order they come.
    for (;;) {
        if (b < e && ascii(out[b])) ++b;
        else if (b + 3 <= e && out.compare(b, 3, kIdeographicSpace) == 0) b += 3;
        else if (b + 2 <= e && out.compare(b, 2, kNoBreakSpace) == 0) b += 2;
        else break;
    }
    // E3 and C2 are lead bytes in UTF-8, so a match from the back is a whole character and not the
    // tail of another. The comparisons with `b` keep text made of spaces alone from being trimmed
    // past its start.
    for (;;) {
        if (e > b && ascii(out[e - 1])) --e;
        else if (e >= b + 3 && out.compare(e - 3, 3, kIdeographicSpace) == 0) e -= 3;
        else if (e >= b + 2 && out.compare(e - 2, 2, kNoBreakSpace) == 0) e -= 2;
        else break;
    }
    return out.substr(b, e - b);
}

void hint::ヒント作成(const pugi::xml_document& x) {
    for (const pugi::xpath_node& n : x.select_nodes("//ヒント")) {
        const pugi::xml_node node = n.node();
        hintobj h;
        h.場所 = node.attribute("場所").value();
        // pugixml gives an empty string for an absent attribute, so a missing 項目 meets the
        // empty-id check below.
        h.タイトル = node.attribute("項目").value();
        h.ヒント1 = ヒント文整形(node.attribute("ヒント1").value());
        h.ヒント2 = ヒント文整形(node.attribute("ヒント2").value());
        h.ヒント3 = ヒント文整形(node.attribute("ヒント3").value());
        if (h.タイトル.empty()) {
            Log::warning("項目のないヒントは読み飛ばします 場所=" + h.場所);
            continue;
        }
        if (ヒントリスト.count(h.タイトル)) {
            Log::warning("ヒントの項目が重複しています。最初のヒントを使います 項目=" + h.タイトル);
            continue;
        }
        ヒントタイトルリスト.push_back(h.タイトル);
        // The pair copies its key before its second member takes over `h`, so passing the title
        // and the moved entry together is sound.
        ヒントリスト.emplace(h.タイトル, std::move(h));
    }
}

const hintobj* hint::entry(const std::string& name) {
    if (!instance) return nullptr;
    auto it = instance->ヒントリスト.find(name);
    return it == instance->ヒントリスト.end() ? nullptr : &it->second;
}

std::string hint::getヒント1(const std::string& name) {
    const hintobj* h = entry(name);
    return h ? h->ヒント1 : 取得失敗テキスト;
}
std::string hint::getヒント2(const std::string& name) {
    const hintobj* h = entry(name);
    return h ? h->ヒント2 : 取得失敗テキスト;
}
std::string hint::getヒント3(const std::string& name) {
    const hintobj* h = entry(name);
    return h ? h->ヒント3 : 取得失敗テキスト;
}

// Points at the live list, so the result must not be used after the component is destroyed.
const std::vector<std::string>* hint::getヒントリスト() { return instance ? &instance->ヒントタイトルリスト : nullptr; }

std::string hint::ToString() const {
    std::string out;
    // Walks the list rather than the map to print in document order.
    for (const std::string& id : ヒントタイトルリスト) {
        auto it = ヒントリスト.find(id);
        if (it == ヒントリスト.end()) continue;
        out += id + "\n[" + it->second.ToString() + "]\n\n";
    }
    return out;
}

void hint::dump() const { Log::info(ToString()); }
