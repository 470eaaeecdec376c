#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace com::zelkora::ad {

// A key that is already present was added again.
class DuplicateKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number in the frames of the configuration document that does not read as an integer.
class AdFrameFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A small map that keeps its keys in the order they were added (frames in document order).
// Lookups that find nothing give null; add refuses a key that is already there.
template <class V>
class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    V* find(std::string_view key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* find(std::string_view key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }
    // Throws DuplicateKeyError, naming the key, when it is already present.
    V& add(std::string key, V value) {
        if (contains(key)) throw DuplicateKeyError("an entry with the same key has already been added: " + key);
        return append(std::move(key), std::move(value));
    }
    // The value under key, appended empty when absent.
    V& operator[](const std::string& key) {
        if (V* v = find(key)) return *v;
        return append(key, V{});
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (auto& e : entries_) out.push_back(e.first);
        return out;
    }
    // Keys stay fixed: the index goes by them.
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    V& append(std::string key, V value) {
        index_.emplace(key, entries_.size());
        entries_.emplace_back(std::move(key), std::move(value));
        return entries_.back().second;
    }

    std::vector<Entry> entries_;
    // A configuration may carry any number of frames: a name check must not walk them all.
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
};

struct 広告ASPパラメータ {
    std::string パラメーター名;
    std::string 値;
};

// One network entry of a frame.
struct 広告ASP {
    int 表示レート = 0;  // weight in percent
    std::string ASP名;
    std::vector<広告ASPパラメータ> パラメータリスト;
};

// One ad frame: a named slot of the screens.
struct 枠情報 {
    std::string 枠名;
    std::string アンカー;
    int マージン = 0;
    std::string 広告タイプ;
    std::vector<広告ASP> asp;

    // The weighted draw: the entry whose range holds r, or null when none does.
    const 広告ASP* ASP抽選() const;
    const 広告ASP* ASP抽選(int r) const;

    // Tests put their numbers (0..99) in; empty: a fresh generator from the millisecond clock per draw.
    static std::function<int()> 抽選の乱数;
};

// The ad frames of the server configuration, by frame name in document order.
struct AdWakuVars {
    OrderedMap<枠情報> 枠リスト;

    // Every waku element of the document. Throws AdFrameFormatError on a bad margin or rate and
    // DuplicateKeyError on a frame name read before; nothing is kept then.
    static AdWakuVars fromDocument(const pugi::xml_document& doc);

    // Debug text; network keys show masked.
    std::string ToString() const;
};

}  // namespace com::zelkora::ad
