/*
 * Keeps a text dictionary with the slots, hash size and version of a .NET one, and turns it into a
 * .NET binary serialization stream and back. writeStringDictionary feeds a Writer record by
 * record. Reading takes two passes: Parser first reads the whole stream into objects keyed by id,
 * since a reference may name an object that comes later; Checker then follows the references and
 * compares class names and members before the pairs go into a NetDictionary. Damaged input ends in
 * an NrbfError, while a null root gives nullopt.
 */
#include "platform/Nrbf.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace platform {

// ---------------------------------------------------------------- NetDictionary

namespace {

// Sorted upwards, which primeAtLeast relies on: its first match is then the smallest.
constexpr std::array<int, 72> kPrimes = {
    3,       7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
    131,     163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
    1327,    1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
    108631,  130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
    968897,  1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

// The largest array length the .NET runtime allows; growth stops there.
constexpr int kMaxPrimeArrayLength = 0x7FEFFFFD;

bool isPrime(int n) {
    if (n < 2) return false;
    if ((n & 1) == 0) return n == 2;
    // d is a long long so that d * d cannot overflow for n near INT_MAX.
    for (long long d = 3; d * d <= n; d += 2)
        if (n % d == 0) return false;
    return true;
}

// Adds through unsigned so that INT32_MAX wraps to INT32_MIN; the same step on a signed value
// would be undefined.
int32_t bump(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }

}  // namespace

// Gives the smallest listed prime that is not below min: 0 gives 3, 8 gives 11. Past the table's
// end it tries odd numbers one by one and passes over primes that are one more than a multiple of
// 101. The result decides the stored hash size, so another choice of primes would change the
// written stream.
int NetDictionary::primeAtLeast(int min) {
    for (int p : kPrimes)
        if (p >= min) return p;
    // min | 1 makes the start odd, and INT_MAX is odd too, so steps of 2 land on it exactly and
    // the loop ends without overflow.
    for (int i = min | 1; i < INT_MAX; i += 2)
        if (isPrime(i) && (i - 1) % 101 != 0) return i;
    return min;
}

// Doubles and rounds up to a prime: 3 goes to 6 and then 7, 7 goes to 14 and then 17. The sum is
// done in long long, as twice a large size does not fit an int.
int NetDictionary::expandPrime(int oldSize) {
    long long newSize = 2LL * oldSize;
    if (newSize > kMaxPrimeArrayLength && kMaxPrimeArrayLength > oldSize) return kMaxPrimeArrayLength;
    return primeAtLeast(static_cast<int>(std::min<long long>(newSize, INT_MAX)));
}

// Sets only the bucket count; no slots are made. The first adds then fill slots up to that count
// before the size grows.
NetDictionary NetDictionary::withHashSize(int hashSize) {
    if (hashSize < 0) throw std::invalid_argument("NetDictionary: negative hash size");
    NetDictionary d;
    d.buckets_ = hashSize;
    return d;
}

// Gives the index of a slot to fill. Freed slots are used first, the latest freed foremost, so a
// new pair can land between older ones. Only when none is free does the list grow, and the hash
// size with it when the slots have reached it: the fourth pair takes it from 3 to 7.
size_t NetDictionary::takeSlot() {
    if (buckets_ == 0) buckets_ = primeAtLeast(0);
    if (freeCount_ > 0) {
        size_t i = static_cast<size_t>(freeList_);
        // The freed slot holds the index of the one freed before it, so the list needs no memory
        // of its own.
        freeList_ = slots_[i].nextFree;
        --freeCount_;
        return i;
    }
    if (slots_.size() == static_cast<size_t>(buckets_)) buckets_ = expandPrime(static_cast<int>(slots_.size()));
    slots_.emplace_back();
    return slots_.size() - 1;
}

// A key already present changes nothing, the version included, and returns false.
// readStringDictionary uses that answer to find repeated keys.
bool NetDictionary::add(const std::string& key, const std::string& value) {
    if (index_.count(key)) return false;
    size_t i = takeSlot();
    // Taken only after takeSlot, which may append a slot and move the others.
    Slot& s = slots_[i];
    s.entry.key = key;
    s.entry.value = value;
    s.nextFree = -1;
    s.used = true;
    index_.emplace(key, i);
    version_ = bump(version_);
    return true;
}

void NetDictionary::set(const std::string& key, const std::string& value) {
    auto it = index_.find(key);
    if (it == index_.end()) {
        // add moves the version on itself, so set counts as one change on either path.
        add(key, value);
        return;
    }
    slots_[it->second].entry.value = value;
    version_ = bump(version_);
}

// The pointer leads into the slot itself, so it should not be kept across a change to the
// dictionary.
const std::string* NetDictionary::find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[it->second].entry.value;
}

// Empties the slot and puts it at the head of the free list; the other slots keep their places.
// After removing slot 1 and then slot 0, the next add takes slot 0 and the one after it slot 1.
bool NetDictionary::remove(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    Slot& s = slots_[it->second];
    s.entry = {};
    s.used = false;
    s.nextFree = freeList_;
    // it->second must be read before index_.erase below ends the iterator's life.
    freeList_ = static_cast<int>(it->second);
    ++freeCount_;
    index_.erase(it);
    version_ = bump(version_);
    return true;
}

void NetDictionary::clear() {
    // A dictionary whose slots were all freed still counts as touched: the version moves on.
    if (slots_.empty()) return;
    // buckets_ is left as it was, so the dictionary keeps its hash size although the slots are
    // gone.
    slots_.clear();
    index_.clear();
    freeList_ = -1;
    freeCount_ = 0;
    version_ = bump(version_);
}

std::vector<NetDictionary::Entry> NetDictionary::items() const { return {begin(), end()}; }

bool operator==(const NetDictionary::Entry& a, const NetDictionary::Entry& b) {
    return a.key == b.key && a.value == b.value;
}

// ---------------------------------------------------------------- the stream format

namespace nrbf {
namespace {

// The numbers are the type bytes in the stream itself and must not be changed.
enum Record : uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
};

// How a member's or element's type is written. The primitive, class and primitive array types are
// followed by further details, which memberTypeInfo reads.
enum BinaryType : uint8_t {
    kPrimitive = 0,
    kString = 1,
    kObject = 2,
    kSystemClass = 3,
    kClass = 4,
    kObjectArray = 5,
    kStringArray = 6,
    kPrimitiveArray = 7,
};

constexpr uint8_t kInt32 = 8;

// These names are written as they stand, and three of them are compared whole when reading, so a
// single changed character makes stored states unreadable. Each is built at startup from those
// above it, so their order matters.
const std::string kStringType = "System.String, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
const std::string kDictName = "System.Collections.Generic.Dictionary`2[[" + kStringType + "],[" + kStringType + "]]";
const std::string kComparerName = "System.Collections.Generic.GenericEqualityComparer`1[[" + kStringType + "]]";
const std::string kPairName = "System.Collections.Generic.KeyValuePair`2[[" + kStringType + "],[" + kStringType + "]]";
const std::string kPairArrayName = kPairName + "[]";

// ------------------------------------------------ writing

class Writer {
public:
    explicit Writer(size_t expected) : out(expected) {}
    std::vector<uint8_t> out;  // written up to at; past it, room made ahead

    void u8(uint8_t b) { *room(1) = b; }
    void i32(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        // Lowest byte first whatever the machine's own order: 258 is written as 02 01 00 00.
        uint8_t* p = room(4);
        p[0] = static_cast<uint8_t>(u), p[1] = static_cast<uint8_t>(u >> 8);
        p[2] = static_cast<uint8_t>(u >> 16), p[3] = static_cast<uint8_t>(u >> 24);
    }
    // Writes the length in groups of seven bits, lowest first, with the top bit set while more
    // follow, then the bytes. 300 becomes AC 02. Parser::text reads the same form.
    void text(const std::string& s) {
        if (s.size() > static_cast<size_t>(INT32_MAX)) throw NrbfError("nrbf: a text of " + std::to_string(s.size()) + " bytes is too long to store");
        auto n = static_cast<uint32_t>(s.size());
        // Room is taken for the longest length, five bytes, and the unused part handed back at the
        // end: for 300 two are used, so at goes back by 3.
        uint8_t* p = room(5 + s.size());
        size_t used = 0;
        while (n >= 0x80) {
            p[used++] = static_cast<uint8_t>(n | 0x80);
            n >>= 7;
        }
        p[used++] = static_cast<uint8_t>(n);
        if (!s.empty()) std::memcpy(p + used, s.data(), s.size());
        at -= 5 - used;  // the length took fewer than five bytes
    }
    std::vector<uint8_t> done() {
        // Cuts off the room made ahead. The buffer is moved out, so the writer is of no use
        // afterwards.
        out.resize(at);
        return std::move(out);
    }

private:
    // n bytes at the end, the buffer grown only when a guess of the size fell short.
    uint8_t* room(size_t n) {
        if (out.size() - at < n) out.resize(std::max(out.size() * 2, at + n));
        uint8_t* p = out.data() + at;
        at += n;
        return p;
    }
    size_t at = 0;
};

}  // namespace

std::vector<uint8_t> writeStringDictionary(const NetDictionary& dict) {
    if (dict.size() > static_cast<size_t>(kMaxCount))
        throw NrbfError("nrbf: " + std::to_string(dict.size()) + " pairs are more than a stored state may hold");
    // What the pairs take at most (each text written whole), so the buffer seldom grows.
    size_t size = 1024;
    // A pair after the first needs at most 29 bytes besides its texts: 9 for the class record and
    // 10 for each text's type, id and length. A total that still falls short only costs a growth
    // in room.
    for (const auto& e : dict) size += 32 + e.key.size() + e.value.size();
    Writer w(size);
    // One counter serves the objects, the pairs and the texts, so no id is given twice. It starts
    // at 1 because 0 means null for the root and an empty slot in the table of texts below.
    int32_t nextId = 1;
    const int32_t dictId = nextId++;

    w.u8(kHeader);
    w.i32(dictId);  // root
    w.i32(-1);      // header id
    w.i32(1);       // major version
    w.i32(0);       // minor version

    w.u8(kSystemClassWithMembersAndTypes);
    w.i32(dictId);
    w.text(kDictName);
    w.i32(4);
    // The order of the names fixes the order of the types and of the values further down; the
    // three lists must change together.
    for (const char* m : {"Version", "Comparer", "HashSize", "KeyValuePairs"}) w.text(m);
    for (uint8_t t : {kPrimitive, kSystemClass, kPrimitive, kSystemClass}) w.u8(t);
    // The details of the types follow after the last type byte, in member order: Int32, the
    // comparer's class, Int32, the array's class.
    w.u8(kInt32);
    w.text(kComparerName);
    w.u8(kInt32);
    w.text(kPairArrayName);

    // A dictionary that never held anything has no buckets and stores no pairs array at all.
    const bool hasArray = dict.hashSize() != 0;
    const int32_t comparerId = nextId++;
    const int32_t arrayId = hasArray ? nextId++ : 0;
    w.i32(dict.version());
    w.u8(kMemberReference);
    // Refers ahead to an object written further down; the reader looks references up only once the
    // whole stream is read.
    w.i32(comparerId);
    w.i32(dict.hashSize());
    if (hasArray) {
        w.u8(kMemberReference);
        w.i32(arrayId);
    } else {
        w.u8(kObjectNull);
    }

    w.u8(kSystemClassWithMembersAndTypes);
    w.i32(comparerId);
    w.text(kComparerName);
    // No members, so the record ends here, with neither types nor values.
    w.i32(0);

    if (hasArray) {
        w.u8(kBinaryArray);
        w.i32(arrayId);
        w.u8(0);  // single-dimensional
        w.i32(1);  // rank
        w.i32(static_cast<int32_t>(dict.size()));
        w.u8(kSystemClass);
        w.text(kPairName);

        // The same text twice is written once and referred to after, as the platform does for a
        // shared string; it keeps a state of many "true" flags small.
        // Keyed by views of the dictionary's own texts, which outlive the writing; one flat table
        // (open addressing, at most half full) in place of a node per text.
        struct Slot {
            std::string_view text;
            int32_t id = 0;  // 0: empty
        };
        // A power of two, so that & (slots - 1) can stand for the remainder. A pair brings at most
        // two texts: 5 pairs give 32 slots for up to 10 texts. There is always an empty slot,
        // which is what ends the search in str.
        size_t slots = 16;
        while (slots < 4 * dict.size()) slots *= 2;
        std::vector<Slot> written(slots);
        auto hash = [](std::string_view s) {  // FNV-1a: the texts are short
            uint64_t h = 0xcbf29ce484222325ULL;
            for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
            // Folds the upper half into the lower, since only the low bits choose the slot.
            return static_cast<size_t>(h ^ (h >> 32));
        };
        // Writes a text in full the first time and as a reference from then on. For a=true and
        // b=true the first pair takes ids -4, 5 and 6, the second -7 and 8, and its "true" is a
        // reference to 6.
        auto str = [&](const std::string& s) {
            size_t at = hash(s) & (slots - 1);
            // Starts at the slot the hash names and walks on, wrapping at the end, until the text
            // or an empty slot turns up.
            for (; written[at].id != 0; at = (at + 1) & (slots - 1))
                if (written[at].text == s) {
                    w.u8(kMemberReference);
                    w.i32(written[at].id);
                    return;
                }
            const int32_t id = nextId++;
            written[at] = {s, id};
            w.u8(kBinaryObjectString);
            w.i32(id);
            w.text(s);
        };
        int32_t pairMetadata = 0;
        for (const auto& e : dict) {
            // Value-type objects carry negative ids.
            int32_t pairId = -(nextId++);
            // The first pair describes the class in full; the later ones name that pair's id and
            // give only their values. Pair ids are negative, so 0 can mean that none has been
            // written yet.
            if (pairMetadata == 0) {
                pairMetadata = pairId;
                w.u8(kSystemClassWithMembersAndTypes);
                w.i32(pairId);
                w.text(kPairName);
                w.i32(2);
                w.text("key");
                w.text("value");
                w.u8(kString);
                w.u8(kString);
            } else {
                w.u8(kClassWithId);
                w.i32(pairId);
                w.i32(pairMetadata);
            }
            str(e.key);
            str(e.value);
        }
    }
    w.u8(kMessageEnd);
    return w.done();
}

// ------------------------------------------------ reading

namespace {

struct MemberType {
    uint8_t binaryType = 0;
    uint8_t primitive = 0;  // for kPrimitive and kPrimitiveArray
    std::string className;  // for kSystemClass and kClass
};

// One description is shared by the objects of a class. members and types have the same length and
// order.
struct ClassInfo {
    std::string name;
    std::vector<std::string> members;
    std::vector<MemberType> types;
};

// A default Value is a null, which elements relies on when it fills in a run of nulls. A Ref holds
// an id that has not been looked up yet.
struct Value {
    enum Kind { Null, Primitive, Ref } kind = Null;
    uint8_t primitive = 0;
    int64_t number = 0;  // integral primitives; others are kept only as present
    int32_t ref = 0;
};

// Which fields count depends on kind: text for String, cls and values for Class, elementType and
// values for Array. cls is null for the other two kinds.
struct Object {
    enum Kind { String, Class, Array } kind = String;
    size_t offset = 0;  // where its record starts, for messages
    std::string text;
    std::shared_ptr<const ClassInfo> cls;
    MemberType elementType;
    std::vector<Value> values;  // members or elements
};

std::string at(size_t offset) { return " at byte " + std::to_string(offset); }

class Parser {
public:
    explicit Parser(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Reads the whole stream; returns the root id.
    int32_t parse() {
        if (bytes_.empty()) throw NrbfError("nrbf: the stream is empty");
        size_t start = pos_;
        if (u8("the header record") != kHeader) throw NrbfError("nrbf: the stream does not start with a header record");
        int32_t root = i32("the header");
        i32("the header");  // header id, unused by object graphs
        int32_t major = i32("the header");
        int32_t minor = i32("the header");
        if (major != 1 || minor != 0)
            throw NrbfError("nrbf: unsupported format version " + std::to_string(major) + "." + std::to_string(minor) + at(start));

        bool sawNull = false;
        for (;;) {
            size_t recordAt = pos_;
            uint8_t type = u8("the next record (no end record)");
            if (type == kMessageEnd) break;
            if (type == kBinaryLibrary) {
                library(recordAt);
                continue;
            }
            // Accepted once, and only when the header names root 0 and no object has come yet; a
            // null record elsewhere at the top level is refused.
            if (type == kObjectNull && root == 0 && !sawNull && objects_.empty()) {
                sawNull = true;  // how a null root may be written
                continue;
            }
            if (!definesObject(type))
                throw NrbfError("nrbf: record type " + std::to_string(type) + " cannot stand at the top level" + at(recordAt));
            object(type, recordAt, 0);
        }
        // Bytes after the end record count as damage and are not ignored.
        if (pos_ != bytes_.size())
            throw NrbfError("nrbf: " + std::to_string(bytes_.size() - pos_) + " bytes follow the end record" + at(pos_));
        if (root == 0 && !objects_.empty()) throw NrbfError("nrbf: the root is null but the stream holds objects");
        return root;
    }

    // The pointer stays good because nothing is added to objects_ after parse.
    const Object* get(int32_t id) const {
        auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : &it->second;
    }

private:
    // The kinds that make an object with an id and that object() can read. The two class records
    // without member types are left out, as their values could not be read without knowing the
    // types.
    static bool definesObject(uint8_t type) {
        return type == kClassWithId || type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes ||
               type == kBinaryObjectString || type == kBinaryArray;
    }

    size_t left() const { return bytes_.size() - pos_; }

    void need(size_t n, const char* what) {
        // Compared with what is left, not as pos_ + n, so a huge n cannot overflow and pass.
        if (n > left())
            throw NrbfError("nrbf: truncated: " + std::string(what) + " needs " + std::to_string(n) + " bytes" + at(pos_) +
                            ", " + std::to_string(left()) + " left");
    }
    uint8_t u8(const char* what) {
        need(1, what);
        return bytes_[pos_++];
    }
    int32_t i32(const char* what) {
        need(4, what);
        uint32_t u = 0;
        // Each byte is widened to unsigned before the shift, since a byte from 0x80 up moved by 24
        // would not fit an int.
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return static_cast<int32_t>(u);
    }
    void skip(size_t n, const char* what) {
        need(n, what);
        pos_ += n;
    }
    // A declared count: not negative, not beyond the cap, and not more items than bytes left when
    // each item takes at least minBytes.
    int32_t count(const char* what, size_t minBytes) {
        size_t countAt = pos_;
        int32_t n = i32(what);
        if (n < 0) throw NrbfError("nrbf: negative " + std::string(what) + " " + std::to_string(n) + at(countAt));
        if (n > kMaxCount)
            throw NrbfError("nrbf: " + std::string(what) + " " + std::to_string(n) + " is more than " +
                            std::to_string(kMaxCount) + at(countAt));
        if (minBytes > 0 && static_cast<size_t>(n) > left() / minBytes)
            throw NrbfError("nrbf: truncated: " + std::string(what) + " " + std::to_string(n) + " cannot fit in the " +
                            std::to_string(left()) + " bytes left" + at(countAt));
        return n;
    }
    std::string text(const char* what) {
        size_t lengthAt = pos_;
        uint32_t n = 0;
        for (int i = 0;; ++i) {
            uint8_t b = u8(what);
            // Four bytes give 28 bits, so the fifth may add three more, 0x07 at most. This keeps
            // the length below 2^31 and also refuses a sixth byte, so the loop always ends.
            if (i == 4 && b > 0x07)
                throw NrbfError("nrbf: malformed length of " + std::string(what) + at(lengthAt));
            n |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Checked before the string is built, so a false length cannot ask for more memory than
        // the stream has bytes.
        need(n, what);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        return s;
    }

    // Counts members and elements over the whole stream, because a few bytes can stand for a long
    // run of nulls and many such arrays would add up. A dictionary of n pairs uses 3n + 4: n
    // elements, 2n members and its own four.
    void budget(size_t n, size_t where) {
        values_ += n;
        if (values_ > 4 * static_cast<size_t>(kMaxCount))
            throw NrbfError("nrbf: the stream holds more than " + std::to_string(4 * static_cast<size_t>(kMaxCount)) +
                            " values" + at(where));
    }

    // Id 0 is refused because it stands for a null root. Negative ids are fine; the pairs carry
    // them.
    void define(int32_t id, Object obj) {
        if (id == 0) throw NrbfError("nrbf: object id 0" + at(obj.offset));
        // Kept apart because emplace may already have moved obj away when the message is put
        // together.
        size_t where = obj.offset;
        if (!objects_.emplace(id, std::move(obj)).second)
            throw NrbfError("nrbf: object id " + std::to_string(id) + " is defined twice" + at(where));
    }

    void library(size_t recordAt) {
        int32_t id = i32("a library record");
        // The name is read only to get past it; the id alone is needed, to check later uses.
        text("a library name");
        if (!libraries_.insert(id).second)
            throw NrbfError("nrbf: library id " + std::to_string(id) + " is defined twice" + at(recordAt));
    }

    // Reads what follows a type byte, if anything. An unknown type must stop the reading: without
    // knowing how many details belong to it, the place of the next item would be lost.
    MemberType memberTypeInfo(uint8_t binaryType, size_t where) {
        MemberType t;
        t.binaryType = binaryType;
        switch (binaryType) {
            case kPrimitive:
            case kPrimitiveArray:
                t.primitive = u8("a primitive type");
                // A size of 0 marks a type that is not supported. Refusing it here means that
                // primitive() and the division in elements() never meet a size of 0.
                if (primitiveSize(t.primitive) == 0)
                    throw NrbfError("nrbf: unsupported primitive type " + std::to_string(t.primitive) + at(pos_ - 1));
                break;
            case kSystemClass:
                t.className = text("a class name");
                break;
            case kClass: {
                t.className = text("a class name");
                size_t libAt = pos_;
                int32_t lib = i32("a library id");
                // The library's record has to come earlier in the stream than the class that names
                // it.
                if (!libraries_.count(lib))
                    throw NrbfError("nrbf: unknown library id " + std::to_string(lib) + at(libAt));
                break;
            }
            case kString:
            case kObject:
            case kObjectArray:
            case kStringArray:
                break;
            default:
                throw NrbfError("nrbf: unknown member type " + std::to_string(binaryType) + at(where));
        }
        return t;
    }

    static size_t primitiveSize(uint8_t p) {
        switch (p) {
            case 1: case 2: case 10: return 1;            // Boolean, Byte, SByte
            case 7: case 14: return 2;                    // Int16, UInt16
            case 8: case 11: case 15: return 4;           // Int32, Single, UInt32
            case 6: case 9: case 12: case 13: case 16: return 8;  // Double, Int64, TimeSpan, DateTime, UInt64
            default: return 0;  // Char, Decimal and the rest never appear in a text dictionary
        }
    }

    Value primitive(uint8_t p) {
        size_t n = primitiveSize(p);
        need(n, "a primitive value");
        uint64_t u = 0;
        for (size_t i = 0; i < n; ++i) u |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += n;
        Value v;
        v.kind = Value::Primitive;
        v.primitive = p;
        // Goes through 32 bits to bring the sign back: FF FF FF FF is read as 4294967295 and
        // becomes -1. A version that has wrapped around is negative, so this matters.
        if (p == kInt32) v.number = static_cast<int32_t>(static_cast<uint32_t>(u));
        else if (n == 1 && p == 10) v.number = static_cast<int8_t>(u);
        else v.number = static_cast<int64_t>(u);
        return v;
    }

    std::shared_ptr<const ClassInfo> classInfo(bool withLibrary, size_t recordAt) {
        auto info = std::make_shared<ClassInfo>();
        info->name = text("a class name");
        // Each member takes at least a one-byte name length and a one-byte type.
        int32_t n = count("member count", 2);
        info->members.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) info->members.push_back(text("a member name"));
        // The stream holds the type bytes of the members together and their details after them, so
        // they take two passes.
        std::vector<uint8_t> kinds(static_cast<size_t>(n));
        for (auto& k : kinds) k = u8("a member type");
        info->types.reserve(kinds.size());
        for (uint8_t k : kinds) info->types.push_back(memberTypeInfo(k, recordAt));
        if (withLibrary) {
            size_t libAt = pos_;
            int32_t lib = i32("a library id");
            if (!libraries_.count(lib)) throw NrbfError("nrbf: unknown library id " + std::to_string(lib) + at(libAt));
        }
        return info;
    }

    // One record standing for a value; inline objects are defined and referred to by id.
    Value valueRecord(int depth, const char* what) {
        for (;;) {
            size_t recordAt = pos_;
            uint8_t type = u8(what);
            // Library records may stand before the value that needs them, so they are taken in and
            // the search goes on.
            if (type == kBinaryLibrary) {
                library(recordAt);
                continue;
            }
            if (type == kObjectNull) return {};
            if (type == kMemberReference) {
                Value v;
                v.kind = Value::Ref;
                v.ref = i32("a reference");
                return v;
            }
            if (!definesObject(type))
                throw NrbfError("nrbf: record type " + std::to_string(type) + " cannot stand for " + what + at(recordAt));
            Value v;
            v.kind = Value::Ref;
            // One level deeper; object() checks the depth, so that nested records cannot use up
            // the call stack.
            v.ref = object(type, recordAt, depth + 1);
            return v;
        }
    }

    std::vector<Value> memberValues(const ClassInfo& info, int depth, size_t recordAt) {
        // Counted before the memory is reserved, since a short record that reuses a large class
        // could otherwise ask for much of it cheaply.
        budget(info.types.size(), recordAt);
        std::vector<Value> values;
        values.reserve(info.types.size());
        for (const auto& t : info.types)
            values.push_back(t.binaryType == kPrimitive ? primitive(t.primitive) : valueRecord(depth, "a member value"));
        return values;
    }

    // Reads the rest of a record whose type byte has been taken, stores the object and returns its
    // id. The five kinds accepted here begin with that id.
    int32_t object(uint8_t type, size_t recordAt, int depth) {
        if (depth > kMaxDepth) throw NrbfError("nrbf: objects nested more than " + std::to_string(kMaxDepth) + " deep" + at(recordAt));
        Object obj;
        obj.offset = recordAt;
        int32_t id = i32("an object id");
        switch (type) {
            case kBinaryObjectString:
                obj.kind = Object::String;
                obj.text = text("a text");
                break;
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes: {
                obj.kind = Object::Class;
                obj.cls = classInfo(type == kClassWithMembersAndTypes, recordAt);
                // Entered before the members are read, so that an object nested inside this one
                // can already refer to the same class description.
                metadata_[id] = obj.cls;
                obj.values = memberValues(*obj.cls, depth, recordAt);
                break;
            }
            case kClassWithId: {
                obj.kind = Object::Class;
                size_t metaAt = pos_;
                int32_t meta = i32("a metadata id");
                auto it = metadata_.find(meta);
                if (it == metadata_.end())
                    throw NrbfError("nrbf: class record refers to unknown metadata id " + std::to_string(meta) + at(metaAt));
                obj.cls = it->second;
                obj.values = memberValues(*obj.cls, depth, recordAt);
                break;
            }
            case kBinaryArray: {
                obj.kind = Object::Array;
                uint8_t shape = u8("an array shape");
                // Other shapes may carry lower bounds or further lengths after the rank, which
                // this code does not read.
                if (shape != 0) throw NrbfError("nrbf: only single-dimensional arrays are supported (shape " + std::to_string(shape) + ")" + at(recordAt));
                size_t rankAt = pos_;
                int32_t rank = i32("an array rank");
                if (rank != 1) throw NrbfError("nrbf: array rank " + std::to_string(rank) + ", expected 1" + at(rankAt));
                // No least size per element is given, since five bytes can stand for a whole run
                // of nulls; budget limits the length instead.
                int32_t length = count("array length", 0);
                size_t typeAt = pos_;
                obj.elementType = memberTypeInfo(u8("an array element type"), typeAt);
                elements(obj, length, depth, recordAt);
                break;
            }
            default:
                throw NrbfError("nrbf: record type " + std::to_string(type) + " is not supported" + at(recordAt));
        }
        // Stored after its contents, so nested objects are defined before the one that holds them.
        define(id, std::move(obj));
        return id;
    }

    void elements(Object& obj, int32_t length, int depth, size_t recordAt) {
        budget(static_cast<size_t>(length), recordAt);
        auto n = static_cast<size_t>(length);
        if (obj.elementType.binaryType == kPrimitive) {
            size_t size = primitiveSize(obj.elementType.primitive);
            // Dividing first avoids a large product. When the test is true, need always throws:
            // with 10 bytes left and size 4, n = 3 exceeds 2, and 12 bytes are not there.
            if (n > left() / size) need(n * size, "the array elements");
            obj.values.reserve(n);
            for (size_t i = 0; i < n; ++i) obj.values.push_back(primitive(obj.elementType.primitive));
            return;
        }
        // Runs of nulls are compressed, so a length can outnumber the bytes; reserve no more than fits.
        obj.values.reserve(std::min(n, left()));
        while (obj.values.size() < n) {
            size_t at0 = pos_;
            uint8_t type = u8("an array element");
            if (type == kObjectNullMultiple || type == kObjectNullMultiple256) {
                // The two kinds differ only in how the length is stored, in four bytes or in one.
                int32_t nulls = type == kObjectNullMultiple ? i32("a null run") : u8("a null run");
                // A run may not go past the declared length, so the loop ends with exactly n
                // values.
                if (nulls <= 0 || static_cast<size_t>(nulls) > n - obj.values.size())
                    throw NrbfError("nrbf: a run of " + std::to_string(nulls) + " nulls does not fit the array" + at(at0));
                obj.values.resize(obj.values.size() + static_cast<size_t>(nulls));
                continue;
            }
            // Gives the type byte back, because valueRecord reads it itself.
            --pos_;
            obj.values.push_back(valueRecord(depth, "an array element"));
        }
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    size_t values_ = 0;
    std::unordered_map<int32_t, Object> objects_;
    // Class descriptions by the id of the object that first gave them. They are kept apart from
    // objects_, since they are needed before that object is complete.
    std::unordered_map<int32_t, std::shared_ptr<const ClassInfo>> metadata_;
    std::unordered_set<int32_t> libraries_;
};

std::string shortName(const std::string& name) {
    auto cut = name.find('[');
    return cut == std::string::npos ? name : name.substr(0, cut);
}

// Answers questions about the parsed objects and throws when the answer is not the expected one.
// It holds a reference to the parser and returns references into its objects, so the parser must
// outlive both.
class Checker {
public:
    explicit Checker(const Parser& p) : p_(p) {}

    const Object& deref(const Value& v, const std::string& what) const {
        // A null or a plain number cannot be followed; the message tells the two apart.
        if (v.kind != Value::Ref) throw NrbfError("nrbf: " + what + " is " + (v.kind == Value::Null ? "null" : "not an object"));
        const Object* o = p_.get(v.ref);
        if (!o) throw NrbfError("nrbf: " + what + " refers to unknown object id " + std::to_string(v.ref));
        return *o;
    }

    const Object& classObject(const Value& v, const std::string& name, const std::string& what) const {
        const Object& o = deref(v, what);
        // The kind is tested first because cls is set only for class objects. The name must match
        // in full, the type arguments included; the message gives it short.
        if (o.kind != Object::Class || o.cls->name != name)
            throw NrbfError("nrbf: " + what + " is " + describe(o) + ", not " + shortName(name) + at(o.offset));
        return o;
    }

    // Member values by name; unknown or repeated members are refused.
    std::vector<const Value*> members(const Object& o, const std::vector<std::string>& names, const std::string& what) const {
        std::vector<const Value*> found(names.size(), nullptr);
        for (size_t i = 0; i < o.cls->members.size(); ++i) {
            auto it = std::find(names.begin(), names.end(), o.cls->members[i]);
            if (it == names.end())
                throw NrbfError("nrbf: " + what + " has an unexpected member \"" + o.cls->members[i] + "\"" + at(o.offset));
            auto k = static_cast<size_t>(it - names.begin());
            if (found[k]) throw NrbfError("nrbf: " + what + " has the member \"" + *it + "\" twice" + at(o.offset));
            // values and members run side by side, so the index of the name is that of its value.
            found[k] = &o.values[i];
        }
        return found;
    }

    int32_t int32Member(const Object& o, const Value* v, const std::string& name) const {
        if (!v) throw NrbfError("nrbf: the dictionary has no \"" + name + "\"" + at(o.offset));
        if (v->kind != Value::Primitive || v->primitive != kInt32)
            throw NrbfError("nrbf: the dictionary's \"" + name + "\" is not a 32-bit integer" + at(o.offset));
        return static_cast<int32_t>(v->number);
    }

    const std::string& text(const Value& v, const std::string& what) const {
        const Object& o = deref(v, what);
        if (o.kind != Object::String) throw NrbfError("nrbf: " + what + " is " + describe(o) + ", not a text" + at(o.offset));
        return o.text;
    }

    static std::string describe(const Object& o) {
        switch (o.kind) {
            case Object::String: return "a text";
            case Object::Array: return "an array";
            case Object::Class: return "the class \"" + o.cls->name + "\"";
        }
        return "an object";
    }

private:
    const Parser& p_;
};

}  // namespace

// Throws NrbfError for anything that is not a whole dictionary of texts. nullopt means only that
// the stream holds a null in place of a dictionary.
std::optional<NetDictionary> readStringDictionary(std::span<const uint8_t> bytes) {
    Parser parser(bytes);
    int32_t root = parser.parse();
    if (root == 0) return std::nullopt;
    Checker check(parser);
    // The root is wrapped as a reference so that it goes through the same checks as a member.
    Value rootRef;
    rootRef.kind = Value::Ref;
    rootRef.ref = root;
    const Object& dict = check.classObject(rootRef, kDictName, "the root object");

    auto m = check.members(dict, {"Version", "Comparer", "HashSize", "KeyValuePairs"}, "the dictionary");
    int32_t version = check.int32Member(dict, m[0], "Version");
    int32_t hashSize = check.int32Member(dict, m[2], "HashSize");
    if (hashSize < 0) throw NrbfError("nrbf: negative HashSize " + std::to_string(hashSize) + at(dict.offset));
    if (!m[1]) throw NrbfError("nrbf: the dictionary has no \"Comparer\"" + at(dict.offset));
    const Object& comparer = check.classObject(*m[1], kComparerName, "the dictionary's comparer");
    // Only the comparer's class matters, and the writer gives it no members, so any found here are
    // refused.
    if (!comparer.cls->members.empty())
        throw NrbfError("nrbf: the dictionary's comparer has members" + at(comparer.offset));

    const Object* pairs = nullptr;
    // A missing member and a null one are treated alike, as no array; the checks below decide
    // whether HashSize allows that.
    if (m[3] && m[3]->kind != Value::Null) {
        pairs = &check.deref(*m[3], "the dictionary's KeyValuePairs");
        if (pairs->kind != Object::Array || pairs->elementType.binaryType != kSystemClass ||
            pairs->elementType.className != kPairName)
            throw NrbfError("nrbf: the dictionary's KeyValuePairs is not an array of text pairs" + at(pairs->offset));
    }
    const size_t n = pairs ? pairs->values.size() : 0;
    // The platform ignores the pairs of a dictionary without buckets; pairs there mean damage.
    if (hashSize == 0 && n > 0)
        throw NrbfError("nrbf: HashSize 0 with " + std::to_string(n) + " pairs" + at(dict.offset));
    if (hashSize > 0 && !pairs) throw NrbfError("nrbf: HashSize " + std::to_string(hashSize) + " but no KeyValuePairs" + at(dict.offset));

    // Starts from the stored hash size and adds the pairs in stream order, so they fill the slots
    // from 0 on. With more pairs than buckets, add grows the size as usual.
    NetDictionary out = NetDictionary::withHashSize(hashSize);
    for (size_t i = 0; i < n; ++i) {
        const std::string what = "pair " + std::to_string(i);
        const Object& pair = check.classObject(pairs->values[i], kPairName, what);
        auto kv = check.members(pair, {"key", "value"}, what);
        if (!kv[0] || !kv[1]) throw NrbfError("nrbf: " + what + " lacks its key or value" + at(pair.offset));
        const std::string& key = check.text(*kv[0], "the key of " + what);
        const std::string& value = check.text(*kv[1], "the value of " + what + " (\"" + key + "\")");
        if (!out.add(key, value)) throw NrbfError("nrbf: the key \"" + key + "\" appears twice" + at(pair.offset));
    }
    // Set last, because each add above has moved the version on.
    out.setVersion(version);
    return out;
}

}  // namespace nrbf
}  // namespace platform
