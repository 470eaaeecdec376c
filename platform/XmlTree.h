#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct XmlAttribute {
    std::string_view name;
    std::string_view value;  // references resolved, white space normalised as XML reads it
};

struct XmlFault {
    std::string description;
    size_t offset = 0;  // byte offset of the fault in the text
};

// The scene files' reader (scene files, families files, the build list): one pass over the text
// that checks it against XML 1.0's well-formedness rules as it builds the little the scene reader
// needs. The text must be UTF-8 and outlive the tree: names and most values are views of it.
//
// Kept: elements (names, attributes in order, byte offsets), CDATA sections, and the runs of
// character data that hold more than white space. Comments and processing instructions are
// checked and dropped.
//
// Beyond XML, on purpose (each such fault says "is not taken"):
// - no DOCTYPE: scene files never need one, and without it only the five predefined entities exist;
// - no encoding but UTF-8 declared, and a version of 1.0 or another 1.x;
// - names beyond ASCII only in Latin-1's letters and Japanese (kana, the unified ideographs, their
//   marks): the characters every edition of XML 1.0 agrees on, so no other reader refuses a name
//   this one takes.
class XmlTree {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Node {
        enum Kind : unsigned char { Element, Text, CData };
        Kind kind = Element;
        size_t offset = 0;       // of an element's '<', of a text's first byte, of a CDATA section's content
        std::string_view name;   // an element's
        std::string_view value;  // a text's or a CDATA section's: references resolved, line ends as "\n"
        uint32_t firstAttribute = 0, attributeCount = 0;
        uint32_t firstChild = kNone, next = kNone;
    };

    class Children {
    public:
        class iterator {
        public:
            iterator(const Node* nodes, uint32_t at) : nodes_(nodes), at_(at) {}
            const Node& operator*() const { return nodes_[at_]; }
            iterator& operator++() {
                at_ = nodes_[at_].next;
                return *this;
            }
            bool operator!=(const iterator& o) const { return at_ != o.at_; }

        private:
            const Node* nodes_;
            uint32_t at_;
        };
        Children(const Node* nodes, uint32_t first) : nodes_(nodes), first_(first) {}
        iterator begin() const { return {nodes_, first_}; }
        iterator end() const { return {nodes_, kNone}; }

    private:
        const Node* nodes_;
        uint32_t first_;
    };

    // Reads the whole text. On a fault the tree is left empty and false returned.
    bool read(std::string_view text, XmlFault& fault);

    bool empty() const { return nodes_.empty(); }
    const Node& root() const { return nodes_.front(); }
    Children children(const Node& n) const { return {nodes_.data(), n.firstChild}; }
    std::span<const XmlAttribute> attributes(const Node& n) const {
        return {attributes_.data() + n.firstAttribute, n.attributeCount};
    }

private:
    std::vector<Node> nodes_;
    std::vector<XmlAttribute> attributes_;
    std::unique_ptr<char[]> decoded_;  // values with references or line ends to rewrite
};

}  // namespace platform
