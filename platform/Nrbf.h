#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class NrbfError : public std::runtime_error {
    using runtime_error::runtime_error;
};

// Text keys to text values, enumerated the way the .NET generic dictionary enumerates: entries in
// slot order, a removal frees its slot and the next add takes the most recently freed one. States
// stored by earlier installations list their pairs in that order, and ToString follows it.
// hashSize() and version() are the numbers that dictionary serialises ("HashSize", "Version").
class NetDictionary {
public:
    struct Entry {
        std::string key;
        std::string value;
    };

private:
    struct Slot {
        Entry entry;
        int nextFree = -1;
        bool used = false;
    };

public:
    // Walks the used slots in slot order.
    class const_iterator {
    public:
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const Entry& operator*() const { return (*slots_)[i_].entry; }
        const Entry* operator->() const { return &(*slots_)[i_].entry; }
        const_iterator& operator++() {
            ++i_;
            skipFree();
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        friend class NetDictionary;
        const_iterator(const std::vector<Slot>* slots, size_t i) : slots_(slots), i_(i) { skipFree(); }
        void skipFree() {
            while (i_ < slots_->size() && !(*slots_)[i_].used) ++i_;
        }
        const std::vector<Slot>* slots_ = nullptr;
        size_t i_ = 0;
    };

    NetDictionary() = default;
    // A dictionary as deserialisation rebuilds one: hashSize buckets (none for 0), then the pairs are
    // added and the stored version is put back with setVersion.
    static NetDictionary withHashSize(int hashSize);

    // Inserts or replaces (a replacement keeps the entry's place).
    void set(const std::string& key, const std::string& value);
    // Inserts only; false (and nothing changes) when the key is present.
    bool add(const std::string& key, const std::string& value);
    const std::string* find(const std::string& key) const;
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    bool remove(const std::string& key);
    void clear();

    size_t size() const { return slots_.size() - freeCount_; }
    bool empty() const { return size() == 0; }
    int hashSize() const { return buckets_; }
    int32_t version() const { return version_; }
    void setVersion(int32_t v) { version_ = v; }

    const_iterator begin() const { return const_iterator(&slots_, 0); }
    const_iterator end() const { return const_iterator(&slots_, slots_.size()); }
    std::vector<Entry> items() const;

    // The .NET sizing rules: the smallest table prime >= min (beyond the table the next prime p
    // with (p - 1) % 101 != 0), and growth to that prime for twice the old size.
    static int primeAtLeast(int min);
    static int expandPrime(int oldSize);

private:
    size_t takeSlot();

    std::vector<Slot> slots_;  // slots handed out so far, free ones included
    std::unordered_map<std::string, size_t> index_;
    int freeList_ = -1;  // most recently freed slot; each free slot names the one freed before it
    size_t freeCount_ = 0;
    int buckets_ = 0;
    int32_t version_ = 0;
};

bool operator==(const NetDictionary::Entry& a, const NetDictionary::Entry& b);

namespace nrbf {

// The largest number of pairs, members or array elements a stream may declare, and four times it
// the most values a whole stream may hold. States hold a few hundred flags; anything near this is
// damage, and refusing it bounds every allocation.
constexpr int32_t kMaxCount = 1 << 18;
// Deepest nesting of inline records accepted.
constexpr int kMaxDepth = 64;

// The stream the .NET binary formatter writes for Dictionary<string, string>.
std::vector<uint8_t> writeStringDictionary(const NetDictionary& dict);

// Reads such a stream back. nullopt when the stream's root object is null. Anything else that is not
// exactly a text-to-text dictionary throws NrbfError naming what is wrong and where.
std::optional<NetDictionary> readStringDictionary(std::span<const uint8_t> bytes);

}  // namespace nrbf
}  // namespace platform
