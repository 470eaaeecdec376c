/*
 * Reads the waku elements of the configuration into the frame table, draws a network for a frame
 * by weight, and prints the table as text. Parsing stops with an exception at the first bad
 * margin, bad rate or repeated frame name; the table is a local until it is returned, so the
 * caller gets all frames or none. A draw takes its number from the test hook when one is set, else
 * from a clock-seeded generator, and walks the entries in document order.
 */
#include "ads/AdWakuVars.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>

#include "ads/Secret.h"
#include "platform/Numbers.h"

namespace com::zelkora::ad {

std::function<int()> 枠情報::抽選の乱数;

namespace {

// On failure out keeps its old value.
bool readInt(std::string_view text, int& out) {
    const std::optional<int> v = platform::parseWholeNumber(text);
    if (v) out = *v;
    return v.has_value();
}

int drawNumber() {
    if (枠情報::抽選の乱数) return 枠情報::抽選の乱数();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    std::mt19937 generator(static_cast<std::mt19937::result_type>(ms));
    return std::uniform_int_distribution<int>(0, 99)(generator);
}

}  // namespace

const 広告ASP* 枠情報::ASP抽選() const { return ASP抽選(drawNumber()); }

// Each entry owns the numbers from s up to, not including, s plus its weight. With weights 30 and
// 70, r = 30 fails the first test (30 < 30), s becomes 30, and the second entry takes it with 30
// <= 30 < 100. An entry of weight 0 owns no number and is never drawn.
const 広告ASP* 枠情報::ASP抽選(int r) const {
    long long s = 0;  // wide: weights from the server may be anything an int holds
    for (const auto& a : asp) {
        if (s <= r && r < s + a.表示レート) return &a;
        s += a.表示レート;
    }
    return nullptr;
}

AdWakuVars AdWakuVars::fromDocument(const pugi::xml_document& doc) {
    AdWakuVars vars;
    for (const auto& wx : doc.select_nodes("//waku")) {
        const pugi::xml_node waku = wx.node();
        枠情報 w;
        w.枠名 = waku.attribute("name").value();
        w.アンカー = waku.attribute("anchor").value();
        w.広告タイプ = waku.attribute("type").value();
        const std::string margin = waku.attribute("margin").value();
        // An absent margin reads as an empty string and leaves the default 0, whereas a missing
        // rate is an error.
        if (!margin.empty() && !readInt(margin, w.マージン))
            throw AdFrameFormatError("ad frame " + w.枠名 + ": margin is not an integer: \"" + margin + "\"");
        // The leading dot keeps the search inside this waku; a plain //asp would start at the
        // document root and give each frame the networks of all.
        for (const auto& ax : waku.select_nodes(".//asp")) {
            const pugi::xml_node aspNode = ax.node();
            広告ASP a;
            a.ASP名 = aspNode.attribute("name").value();
            const pugi::xml_attribute rate = aspNode.attribute("rate");
            if (!rate) throw AdFrameFormatError("ad frame " + w.枠名 + ", network " + a.ASP名 + ": rate is missing");
            if (!readInt(rate.value(), a.表示レート))
                throw AdFrameFormatError("ad frame " + w.枠名 + ", network " + a.ASP名 +
                                         ": rate is not an integer: \"" + rate.value() + "\"");
            for (const auto& px : aspNode.select_nodes(".//param"))
                a.パラメータリスト.push_back({px.node().attribute("name").value(), px.node().attribute("value").value()});
            w.asp.push_back(std::move(a));
        }
        // Copied out because the frame, name included, is moved into the table by the same call
        // that takes the key.
        std::string name = w.枠名;
        if (vars.枠リスト.contains(name)) throw DuplicateKeyError("ad frame defined twice: " + name);
        vars.枠リスト.add(std::move(name), std::move(w));
    }
    return vars;
}

std::string AdWakuVars::ToString() const {
    std::string s;
    for (const auto& [name, w] : 枠リスト) {
        s += w.枠名 + "(" + w.広告タイプ + "/" + w.アンカー + "/" + std::to_string(w.マージン) + ")" + "{\n";
        for (const auto& a : w.asp) {
            s += "  [" + a.ASP名 + "](" + std::to_string(a.表示レート) + "%)  ";
            for (const auto& p : a.パラメータリスト) s += p.パラメーター名 + "=" + loggableParam(p.パラメーター名, p.値) + "/";
            s += "\n";
        }
        s += "}\n";
    }
    return s;
}

}  // namespace com::zelkora::ad
