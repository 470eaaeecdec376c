/*
 * Parses an XML document in one forward pass into two flat lists, nodes and attributes, linked by
 * 32-bit indexes. XmlTree::read() empties the tree and runs a Reader: document() takes what
 * precedes the root, content() the root element, and a last loop what follows it. The Reader's
 * methods share one cursor, p_, and move it past what they have read. Names and values are handed
 * out as views into the caller's text, or into decoded_ when something in them had to be
 * rewritten. The first problem met throws Stop, which read() turns into a message and a byte
 * offset.
 */
#include "platform/XmlTree.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace platform {
namespace {

// What a byte below 0x80 may be.
enum : unsigned char {
    kChar = 1,        // XML's Char
    kSpace = 2,       // XML's S
    kNameStart = 4,   // NameStartChar
    kName = 8,        // NameChar
    kTextPlain = 16,  // character data copied as it stands: not '<', '&', ']' or a carriage return
    kValuePlain = 32, // an attribute value's, copied as it stands: nor a quote, a tab or a line end
};

// Worked out at compile time, so the scanning loops need one table look-up per byte. The bits add
// up: 'a' is 1+4+8+16+32 = 61, a space 1+2+16+32 = 51, a tab 1+2+16 = 19, and '&' just 1.
constexpr std::array<unsigned char, 256> makeClasses() {
    std::array<unsigned char, 256> t{};  // bytes of 0x80 and more: none of these
    for (int c = 0; c < 128; ++c) {
        unsigned char k = 0;
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (space || c >= 0x20) k |= kChar;
        if (space) k |= kSpace;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':') k |= kNameStart | kName;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') k |= kName;
        if ((k & kChar) && c != '<' && c != '&' && c != ']' && c != '\r') k |= kTextPlain;
        if (c >= 0x20 && c != '<' && c != '&' && c != '"' && c != '\'') k |= kValuePlain;
        t[static_cast<size_t>(c)] = k;
    }
    return t;
}
constexpr std::array<unsigned char, 256> kClasses = makeClasses();

// Where char is signed, a byte such as 0xE3 would index before the table without the cast.
unsigned char classOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }
bool isSpace(char c) { return classOf(c) & kSpace; }

// Past one character of UTF-8 that is an XML Char, whose first byte is 0x80 or more; null when
// it is not one (the slow reader then tells why).
inline const char* pastWide(const char* q, const char* end) {
    // Must accept the same characters as wide(). Callers answer null by running wide() for its
    // fault and then go on with the pointer, so a character that only wide() let through would
    // leave p_ null.
    const auto b0 = static_cast<unsigned char>(q[0]);
    auto cont = [](char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; };
    // 0x80 to 0xBF can only continue a character, and 0xC0 or 0xC1 could only begin a two-byte
    // form of an ASCII one.
    if (b0 < 0xC2) return nullptr;
    if (b0 < 0xE0) return end - q >= 2 && cont(q[1]) ? q + 2 : nullptr;
    if (b0 < 0xF0) {
        if (end - q < 3 || !cont(q[1]) || !cont(q[2])) return nullptr;
        const auto b1 = static_cast<unsigned char>(q[1]), b2 = static_cast<unsigned char>(q[2]);
        if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0) || (b0 == 0xEF && b1 == 0xBF && b2 >= 0xBE))
            return nullptr;  // too long a form, a surrogate, U+FFFE or U+FFFF
        return q + 3;
    }
    if (b0 > 0xF4 || end - q < 4 || !cont(q[1]) || !cont(q[2]) || !cont(q[3])) return nullptr;
    const auto b1 = static_cast<unsigned char>(q[1]);
    // Rules out four-byte forms below U+10000 or above U+10FFFF: F0 90 80 80 is the lowest taken,
    // F4 8F BF BF the highest.
    if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 >= 0x90)) return nullptr;
    return q + 4;
}

// The gaps are the surrogates, U+FFFE and U+FFFF. 0x110000, the cap reference() puts on its
// numbers, fails as well.
bool isChar(char32_t c) { return c >= 0x20 ? c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF)
                                           : c == '\t' || c == '\n' || c == '\r'; }

// The name characters beyond ASCII this reader takes: Latin-1's letters and the middle dot, and
// what Japanese is written in (hiragana, katakana and their marks, the unified ideographs, the
// ideographic zero and the Suzhou numerals, the iteration marks).
enum class Wide { Not, Inner, Start };
// Start characters may stand anywhere in a name, Inner ones only after the first: U+30C7 U+30FC
// U+30BF is a name because the Inner U+30FC comes second.
Wide wideNameClass(char32_t c) {
    if ((c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFF) || c == 0x3007 ||
        (c >= 0x3021 && c <= 0x3029) || (c >= 0x3041 && c <= 0x3094) || (c >= 0x30A1 && c <= 0x30FA) ||
        (c >= 0x4E00 && c <= 0x9FA5))
        return Wide::Start;
    if (c == 0xB7 || c == 0x3005 || (c >= 0x302A && c <= 0x302F) || (c >= 0x3031 && c <= 0x3035) ||
        c == 0x3099 || c == 0x309A || c == 0x309D || c == 0x309E || (c >= 0x30FC && c <= 0x30FE))
        return Wide::Inner;
    return Wide::Not;
}

// NameChar of XML 1.0 as it now stands, beyond ASCII: told apart from characters no name may hold.
bool xmlWideNameChar(char32_t c) {
    // name() asks this only about characters it has not taken, to choose between a message of
    // their own and simply ending the name.
    return (c >= 0xC0 && c <= 0x2FF && c != 0xD7 && c != 0xF7) || c == 0xB7 || (c >= 0x300 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || c == 0x203F || c == 0x2040 ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

std::string hexCode(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// Moves out on by one to four bytes and checks no range, as reference() has put c through isChar()
// first. 0xE9 becomes 0xC0|3 and 0x80|0x29, that is C3 A9.
void appendUtf8(char*& out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Thrown by Reader::stop() and caught in XmlTree::read(), so the methods between them need not
// pass a failure back. The offset counts bytes from the start of the text, a byte order mark
// included.
struct Stop {
    size_t offset;
    std::string description;
};

class Reader {
public:
    Reader(std::string_view text, std::vector<XmlTree::Node>& nodes, std::vector<XmlAttribute>& attributes,
           std::unique_ptr<char[]>& decoded)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), nodes_(nodes),
          attributes_(attributes), decoded_(decoded) {}

    void document() {
        if (ahead("\xEF\xBB\xBF")) p_ += 3;
        // Taken after the byte order mark but before any white space: an XML declaration is
        // accepted at this place only, so a single blank before "<?xml" makes it a fault.
        const char* const start = p_;
        for (;;) {  // before the root
            skipSpace();
            if (p_ == end_) fault(p_, "no element found");
            if (ahead("<?")) {
                instruction(p_ == start);
            } else if (ahead("<!--")) {
                comment();
            } else if (ahead("<!DOCTYPE")) {
                stop(p_, "a DOCTYPE is not taken: scene files need none");
            } else if (*p_ == '<' && p_ + 1 < end_ && p_[1] != '!' && p_[1] != '/') {
                // p_ stays on the '<', so the first thing content() reads is the root's start tag.
                break;
            } else if (*p_ == '<') {
                fault(p_, "markup before the root element that is not an element, a comment or a processing instruction");
            } else {
                stray("text before the root element");
            }
        }
        content();
        for (;;) {  // after it
            skipSpace();
            if (p_ == end_) return;
            if (ahead("<?")) instruction(false);
            else if (ahead("<!--")) comment();
            else if (*p_ == '<') fault(p_, "junk after document element");
            else stray("junk after document element");
        }
    }

private:
    // ------------------------------------------------------------ faults and characters

    [[noreturn]] void stop(const char* at, std::string description) {
        throw Stop{static_cast<size_t>(at - begin_), std::move(description)};
    }
    [[noreturn]] void fault(const char* at, const std::string& what) { stop(at, "not well-formed XML: " + what); }

    // Text outside the root: a character that is none (bad UTF-8, a control character) says so first.
    [[noreturn]] void stray(const char* what) {
        // Kept because wide() moves p_: when the character itself is valid, the fault still points
        // at its first byte.
        const char* const at = p_;
        const auto c = static_cast<unsigned char>(*p_);
        if (c >= 0x80) wide();
        else if (!(kClasses[c] & kChar)) fault(at, "the character " + hexCode(c) + " is not allowed in XML");
        fault(at, what);
    }

    bool ahead(std::string_view s) const {
        // The length is compared first, so near the end of the text this is false instead of
        // reading beyond it.
        return static_cast<size_t>(end_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
    }
    bool skipSpace() {
        const char* from = p_;
        while (p_ < end_ && isSpace(*p_)) ++p_;
        return p_ != from;
    }

    // The character at p_, whose first byte is 0x80 or more, read past: valid UTF-8 and a Char.
    char32_t wide() {
        const char* const at = p_;
        const auto lead = static_cast<unsigned char>(*p_);
        int length;
        char32_t c, least;
        // The lead byte settles the length, its own share of the bits and the least value that
        // length may carry. For E3 81 82, c goes from 3 to 0xC1 to 0x3042.
        if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1F, least = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0F, least = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07, least = 0x10000;
        else fault(at, "invalid UTF-8");
        if (end_ - p_ < length) fault(at, "invalid UTF-8");
        for (int i = 1; i < length; ++i) {
            const auto b = static_cast<unsigned char>(p_[i]);
            if ((b & 0xC0) != 0x80) fault(at, "invalid UTF-8");
            c = (c << 6) | (b & 0x3F);
        }
        // The test against least catches forms that are too long: E0 80 AF comes to 0x2F, below
        // 0x800.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) fault(at, "invalid UTF-8");
        if (!isChar(c)) fault(at, "the character " + hexCode(c) + " is not allowed in XML");
        p_ += length;
        return c;
    }
    // Past markup's free text up to `stop` (a comment's, an instruction's, a CDATA section's, which
    // ends at an ASCII byte, so no character runs over it): every character a Char.
    void chars(const char* stop) {
        // Callers look for the closing mark first and pass the end of the text when there is none,
        // so a bad character is reported ahead of the missing close.
        while (p_ < stop) {
            while (p_ < stop && (classOf(*p_) & kChar)) ++p_;
            if (p_ == stop) return;
            if (static_cast<unsigned char>(*p_) < 0x80) fault(p_, "the character " + hexCode(static_cast<unsigned char>(*p_)) + " is not allowed in XML");
            // A sequence cut short by the closing mark fails here, since that mark's ASCII byte is
            // no continuation byte.
            const char* next = pastWide(p_, end_);
            if (!next) wide();  // says why
            p_ = next;
        }
    }
    // The first `c` at or after p_ followed by `then` (when given), or null.
    const char* find(char c, char then = 0) const {
        // memchr jumps from one candidate to the next. A `c` that is the last byte of the text has
        // nothing after it and so does not count as a pair.
        for (const char* q = p_; (q = static_cast<const char*>(std::memchr(q, c, static_cast<size_t>(end_ - q)))); ++q)
            if (!then || (q + 1 < end_ && q[1] == then)) return q;
        return nullptr;
    }

    // The whole character at a place already read as valid UTF-8, for a message.
    std::string characterAt(const char* at) const {
        const auto lead = static_cast<unsigned char>(*at);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        return std::string(at, std::min(length, static_cast<size_t>(end_ - at)));
    }

    // A name at p_, read past; empty when no name starts there.
    std::string_view name() {
        const char* const from = p_;
        if (p_ < end_ && (classOf(*p_) & kNameStart)) {  // most names are ASCII
            ++p_;
            while (p_ < end_ && (classOf(*p_) & kName)) ++p_;
            // A name that is all ASCII ends here. One that ran into a byte of 0x80 or more goes on
            // below from where it stands, with first false.
            if (p_ == end_ || static_cast<unsigned char>(*p_) < 0x80) return {from, static_cast<size_t>(p_ - from)};
        }
        bool first = p_ == from;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x80) {
                if (!(kClasses[c] & (first ? kNameStart : kName))) break;
                ++p_;
            } else {
                const char* const at = p_;
                const char32_t w = wide();
                const Wide k = wideNameClass(w);
                if (k == Wide::Start || (k == Wide::Inner && !first)) {
                    first = false;
                    continue;
                }
                // A character XML allows here but this reader does not, such as U+03B1, stops with
                // its own message. Others, such as U+3000, or U+0301 at the front, merely end the
                // name: p_ goes back to them and the caller judges what follows.
                if (xmlWideNameChar(w) && !(first && (w == 0xB7 || (w >= 0x300 && w <= 0x36F) || w == 0x203F || w == 0x2040)))
                    stop(at, "the name character " + hexCode(w) +
                                 " is not taken: names here are written in ASCII, Latin-1's letters and Japanese");
                p_ = at;
                break;
            }
            first = false;
        }
        return {from, static_cast<size_t>(p_ - from)};
    }

    // ------------------------------------------------------------ values

    // Where a value that must be rewritten is written: the text's own size is room enough, as a
    // reference is never shorter than what it stands for.
    char* room() {
        // Allocated at the first rewrite and not again, because views already handed out point
        // into it and it must not move.
        if (!decoded_) decoded_ = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(end_ - begin_) + 1);
        return decoded_.get() + used_;
    }
    std::string_view keep(char* from, char* to) {
        // used_ grows only here, so a value has to be kept before the next one calls room(), or
        // the two would share the same bytes.
        used_ += static_cast<size_t>(to - from);
        return {from, static_cast<size_t>(to - from)};
    }

    // The reference at p_ ('&'), read past; what it stands for is appended at out when out is given.
    void reference(char*& out) {
        // Both callers have called rewrite() by this point: the result is written through out
        // without a test for null. amp stays on the '&' for the messages.
        const char* const amp = p_++;
        if (p_ < end_ && *p_ == '#') {
            ++p_;
            // Only a small x means hexadecimal. In "&#X41;" the X is not a digit, so no digits are
            // found and the reference is malformed.
            const bool hex = p_ < end_ && *p_ == 'x';
            if (hex) ++p_;
            const char* const digits = p_;
            char32_t value = 0;
            for (; p_ < end_; ++p_) {
                const char c = *p_;
                int d;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                else break;
                // Capped just past the last code point, so a long row of digits cannot wrap round
                // to a valid number; 0x110000 * 16 + 15 still fits in 32 bits.
                value = std::min<char32_t>(value * (hex ? 16 : 10) + static_cast<char32_t>(d), 0x110000);
            }
            if (p_ == digits || p_ == end_ || *p_ != ';') fault(amp, "malformed character reference");
            ++p_;
            if (!isChar(value))
                fault(amp, "reference to invalid character number (" + std::string(amp, static_cast<size_t>(p_ - amp)) + ")");
            appendUtf8(out, value);
            return;
        }
        const std::string_view n = name();
        if (n.empty() || p_ == end_ || *p_ != ';') fault(amp, "malformed reference ('&' stands for '&amp;')");
        ++p_;
        char c;
        // document() refuses a DOCTYPE, so no further entities can be declared and XML's own five
        // are the whole list.
        if (n == "lt") c = '<';
        else if (n == "gt") c = '>';
        else if (n == "amp") c = '&';
        else if (n == "apos") c = '\'';
        else if (n == "quot") c = '"';
        else fault(amp, "undefined entity '&" + std::string(n) + ";'");
        *out++ = c;
    }

    // Bytes of the text copied on at out, once a value is being rewritten (out set).
    static void copy(char*& out, const char* from, const char* to) {
        // While out is null the value is still one unbroken piece of the text, and there is
        // nothing to write.
        if (!out) return;
        std::memcpy(out, from, static_cast<size_t>(to - from));
        out += to - from;
    }
    // Past the character at p_ (its first byte 0x80 or more), copied on at out when out is set.
    void wideInto(char*& out) {
        const char* next = pastWide(p_, end_);
        if (!next) wide();  // says why
        copy(out, p_, next);
        p_ = next;
    }

    // Where a rewritten value goes on: the part read so far copied over first.
    char* rewrite(const char* from) {
        // Called with p_ still on the character that forces the rewrite: what lies before it goes
        // over unchanged, and the caller then writes the replacement.
        char* out = room();
        std::memcpy(out, from, static_cast<size_t>(p_ - from));
        return out + (p_ - from);
    }

    // The quoted value at p_, read past.
    std::string_view value(std::string_view attribute) {
        const char quote = *p_++;
        const char* const from = p_;
        char* out = nullptr;  // set once the value must be rewritten
        for (;;) {
            // Each turn takes a run of plain bytes, then deals with the byte that ended it. For
            // "a&amp;b" the first run is a, rewrite() copies it, reference() adds '&', and the
            // next run copies b.
            const char* run = p_;
            while (p_ < end_ && (classOf(*p_) & kValuePlain)) ++p_;
            copy(out, run, p_);
            if (p_ == end_) fault(from - 1, "unclosed value of attribute '" + std::string(attribute) + "'");
            const auto c = static_cast<unsigned char>(*p_);
            if (c == static_cast<unsigned char>(quote)) break;
            if (c >= 0x80) {
                wideInto(out);
                continue;
            }
            switch (c) {
                case '"':
                case '\'':  // the other quote
                    if (out) *out++ = static_cast<char>(c);
                    ++p_;
                    continue;
                case '<': fault(p_, "'<' in the value of attribute '" + std::string(attribute) + "'");
                case '&':
                    if (!out) out = rewrite(from);
                    reference(out);
                    continue;
                case '\t':
                case '\n':
                case '\r':
                    // A tab or line end standing in the value becomes a space, and "\r\n" a single
                    // one. Written as "&#10;", a line feed goes through reference() instead and is
                    // kept.
                    if (!out) out = rewrite(from);
                    *out++ = ' ';
                    ++p_;
                    if (c == '\r' && p_ < end_ && *p_ == '\n') ++p_;
                    continue;
                default: fault(p_, "the character " + hexCode(c) + " is not allowed in XML");
            }
        }
        ++p_;  // the closing quote
        // p_ is already past the closing quote, hence the 1 taken off: with from at 10 and the
        // quote at 12, p_ is 13 and the length 2.
        if (!out) return {from, static_cast<size_t>(p_ - 1 - from)};
        // used_ has not moved since rewrite(), so this is still the place where the value begins.
        return keep(decoded_.get() + used_, out);
    }

    // ------------------------------------------------------------ markup

    void comment() {
        const char* const from = p_;
        p_ += 4;
        // The first "--" must be the one that closes the comment: "<!-- a -- b -->" is a fault at
        // the inner pair, and so is an ending "--->", whose third byte is '-'.
        const char* dash = find('-', '-');
        chars(dash ? dash : end_);
        if (!dash || dash + 2 == end_) fault(from, "unclosed comment");
        if (dash[2] != '>') fault(dash, "'--' inside a comment");
        p_ = dash + 3;
    }

    // A processing instruction, or at the very start the XML declaration.
    void instruction(bool atStart) {
        const char* const from = p_;
        p_ += 2;
        const std::string_view target = name();
        if (target.empty()) fault(from, "processing instruction without a target");
        // Setting bit 0x20 makes an ASCII capital small, so "XML" and "Xml" are caught as well. A
        // longer target such as "xml-stylesheet" is an ordinary one.
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l') {
            if (target == "xml" && atStart) {
                declaration(from);
                return;
            }
            fault(from, target == "xml" ? "XML declaration not at the start of the document"
                                        : "the processing instruction target '" + std::string(target) + "' is reserved");
        }
        if (!skipSpace() && !ahead("?>")) fault(p_, "processing instruction '" + std::string(target) + "' goes on without white space");
        const char* close = find('?', '>');
        chars(close ? close : end_);
        if (!close) fault(from, "unclosed processing instruction");
        p_ = close + 2;
    }

    // "<?xml" read; version, then optionally encoding and standalone, in that order.
    void declaration(const char* from) {
        auto bad = [&](const std::string& what) { fault(from, "malformed XML declaration: " + what); };
        // The caller has already seen the key at p_. Gives back what stands between the quotes and
        // leaves p_ after the closing one; '<' or a byte of 0x80 or more ends the scan early and
        // counts as a missing quote.
        auto field = [&](std::string_view key) -> std::string_view {
            p_ += key.size();
            skipSpace();
            if (p_ == end_ || *p_ != '=') bad("'" + std::string(key) + "' without '='");
            ++p_;
            skipSpace();
            if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) bad("the " + std::string(key) + " is not in quotes");
            const char quote = *p_++;
            const char* const start = p_;
            while (p_ < end_ && *p_ != quote && *p_ != '<' && !(static_cast<unsigned char>(*p_) & 0x80)) ++p_;
            if (p_ == end_ || *p_ != quote) bad("the " + std::string(key) + " is not closed by its quote");
            // p_++ yields the closing quote's place for the length, then steps over it.
            return {start, static_cast<size_t>(p_++ - start)};
        };
        auto every = [](std::string_view s, auto ok) {
            for (char c : s)
                if (!ok(c)) return false;
            return true;
        };
        auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
        bool spaced = skipSpace();
        if (!spaced || !ahead("version")) bad("no version");
        const std::string_view version = field("version");
        if (!every(version, [&](char c) { return alnum(c) || c == '_' || c == '.' || c == ':' || c == '-'; }))
            bad("version '" + std::string(version) + "'");
        // "1.1" is taken and read by the same rules as "1.0"; "1.", "2.0" and an empty version
        // stop here.
        if (version.size() < 3 || version.substr(0, 2) != "1." ||
            !every(version.substr(2), [](char c) { return c >= '0' && c <= '9'; }))
            stop(from, "the XML version '" + std::string(version) + "' is not taken: 1.0 or another 1.x");
        // Without white space before it, the next field is not looked for, and the test for "?>"
        // at the end then fails.
        spaced = skipSpace();
        if (spaced && ahead("encoding")) {
            const std::string_view encoding = field("encoding");
            const bool name = !encoding.empty() && ((encoding[0] | 0x20) >= 'a' && (encoding[0] | 0x20) <= 'z') &&
                              every(encoding, [&](char c) { return alnum(c) || c == '.' || c == '_' || c == '-'; });
            if (!name) bad("encoding '" + std::string(encoding) + "'");
            auto upper = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); };
            const bool utf8 = encoding.size() == 5 && upper(encoding[0]) == 'U' && upper(encoding[1]) == 'T' &&
                              upper(encoding[2]) == 'F' && encoding[3] == '-' && encoding[4] == '8';
            // Letters match in either case, but the hyphen is needed: "utf-8" is taken, "UTF8" is
            // not.
            if (!utf8) stop(from, "the encoding '" + std::string(encoding) + "' is not taken: scene files are UTF-8");
            spaced = skipSpace();
        }
        if (spaced && ahead("standalone")) {
            const std::string_view standalone = field("standalone");
            if (standalone != "yes" && standalone != "no") bad("standalone '" + std::string(standalone) + "'");
            skipSpace();
        }
        if (!ahead("?>")) bad("it does not end with '?>' after its fields");
        p_ += 2;
    }

    // ------------------------------------------------------------ the tree

    struct Open {
        // An element whose end tag is still to come, held by index because push_back() may move
        // the nodes. lastChild lets add() append a sibling without walking the chain.
        uint32_t node;
        uint32_t lastChild = XmlTree::kNone;
    };

    uint32_t add(XmlTree::Node&& n) {
        const auto at = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back(std::move(n));
        // For <a><b/><c/></a> the nodes are a = 0, b = 1 and c = 2: node 0 gets firstChild 1 and
        // node 1 gets next 2. The root finds open_ empty and is linked to nothing.
        if (!open_.empty()) {
            Open& parent = open_.back();
            if (parent.lastChild == XmlTree::kNone) nodes_[parent.node].firstChild = at;
            else nodes_[parent.lastChild].next = at;
            parent.lastChild = at;
        }
        return at;
    }

    // From the root's start tag to its end tag.
    void content() {
        // A loop and not recursion, so deep nesting uses memory in open_ and not the call stack.
        // The first turn reads the root's start tag and every later turn has an element open,
        // which is why open_.back() may be used here and in endTag().
        do {
            if (p_ == end_) {
                const XmlTree::Node& e = nodes_[open_.back().node];
                fault(begin_ + e.offset, "no end tag for <" + std::string(e.name) + ">");
            }
            if (*p_ != '<') {
                text();
            } else if (ahead("</")) {
                endTag();
            } else if (ahead("<?")) {
                instruction(false);
            } else if (ahead("<!--")) {
                comment();
            } else if (ahead("<![CDATA[")) {
                cdata();
            } else if (ahead("<!")) {
                // Tested after comments and CDATA sections, which begin with the same two bytes. A
                // DOCTYPE inside the root also ends up here.
                fault(p_, "'<!' that starts neither a comment nor a CDATA section");
            } else {
                startTag();
            }
        } while (!open_.empty());
    }

    void startTag() {
        const char* const lt = p_++;
        XmlTree::Node n;
        n.kind = XmlTree::Node::Element;
        n.offset = static_cast<size_t>(lt - begin_);
        n.name = name();
        if (n.name.empty()) fault(lt, "'<' not followed by a name");
        // All of an element's attributes are added before any child is read, so they lie side by
        // side and a first index with a count is enough to find them.
        n.firstAttribute = static_cast<uint32_t>(attributes_.size());
        for (;;) {
            const bool spaced = skipSpace();
            if (p_ == end_) fault(lt, "unclosed start tag <" + std::string(n.name) + ">");
            if (*p_ == '>' || *p_ == '/') break;
            const char* const at = p_;
            const std::string_view key = name();
            // A key needs white space before it: in <x a="1"b="2"> the fault is at b. When no name
            // starts here, the message shows the character found instead.
            if (key.empty() || !spaced)
                fault(at, "unexpected '" + (key.empty() ? characterAt(at) : std::string(key)) + "' in <" + std::string(n.name) + ">");
            skipSpace();
            if (p_ == end_ || *p_ != '=') fault(at, "attribute '" + std::string(key) + "' without '='");
            ++p_;
            skipSpace();
            if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) fault(at, "the value of attribute '" + std::string(key) + "' is not in quotes");
            const std::string_view v = value(key);
            // Must come before the push_back below, or the attribute would be found to repeat
            // itself.
            if (duplicate(n.firstAttribute, key)) fault(at, "duplicate attribute '" + std::string(key) + "'");
            attributes_.push_back({key, v});
        }
        n.attributeCount = static_cast<uint32_t>(attributes_.size()) - n.firstAttribute;
        const bool empty = *p_ == '/';
        if (empty && (p_ + 1 == end_ || p_[1] != '>')) fault(p_, "'/' not followed by '>' in <" + std::string(n.name) + ">");
        p_ += empty ? 2 : 1;
        const uint32_t at = add(std::move(n));
        // Pushed only after add(), which would otherwise link the element as its own child. A tag
        // ending in "/>" is not opened, as no end tag follows.
        if (!empty) open_.push_back({at});
    }

    bool duplicate(uint32_t first, std::string_view key) {
        const size_t count = attributes_.size() - first;
        // Size and first byte are compared before the whole name. other[0] exists because
        // startTag() refuses empty names.
        if (count < 16) {
            for (size_t i = first; i < attributes_.size(); ++i) {
                const std::string_view other = attributes_[i].name;
                if (other.size() == key.size() && other[0] == key[0] && other == key) return true;
            }
            return false;
        }
        // A hostile element may hold thousands: a set from there on.
        if (count == 16) {
            // Runs when an element's 17th attribute arrives: names left from an earlier element go
            // out and the 16 before it go in. From then on insert() both tests and records a key,
            // which relies on startTag() asking about each key once, in order.
            seen_.clear();
            for (size_t i = first; i < attributes_.size(); ++i) seen_.insert(attributes_[i].name);
        }
        return !seen_.insert(key).second;
    }

    void endTag() {
        const char* const lt = p_;
        p_ += 2;
        const std::string_view n = name();
        if (n.empty()) fault(lt, "'</' not followed by a name");
        skipSpace();
        if (p_ == end_ || *p_ != '>') fault(lt, "unclosed end tag </" + std::string(n) + ">");
        ++p_;
        const XmlTree::Node& e = nodes_[open_.back().node];
        // Names must agree byte for byte, letter case included, and only the innermost open
        // element can be closed.
        if (n != e.name) fault(lt, "mismatched tag: </" + std::string(n) + "> closes <" + std::string(e.name) + ">");
        open_.pop_back();
    }

    void cdata() {
        const char* const from = p_;
        p_ += 9;
        const char* const start = p_;
        const char* close = p_;
        // Tries each ']' in turn, moving on by one byte: in "a]]]>" the first ']' fails, the
        // second matches, and the section holds "a]".
        while ((close = static_cast<const char*>(std::memchr(close, ']', static_cast<size_t>(end_ - close)))) &&
               !(end_ - close >= 3 && close[1] == ']' && close[2] == '>'))
            ++close;
        chars(close ? close : end_);
        if (!close) fault(from, "unclosed CDATA section");
        const bool returns = std::memchr(start, '\r', static_cast<size_t>(close - start)) != nullptr;
        XmlTree::Node n;
        n.kind = XmlTree::Node::CData;
        // Points at the first byte inside the section, whereas an element's offset is that of its
        // '<'. An empty section still gets a node.
        n.offset = static_cast<size_t>(start - begin_);
        n.value = returns ? newlines(start, p_) : std::string_view(start, static_cast<size_t>(p_ - start));
        p_ += 3;
        add(std::move(n));
    }

    // Line ends as XML reads them: "\r\n" and a lone "\r" become "\n".
    std::string_view newlines(const char* from, const char* to) {
        // The result cannot outgrow its source: "a\r\nb\rc" has 6 bytes and becomes "a\nb\nc" with
        // 5.
        char* const start = room();
        char* out = start;
        for (const char* s = from; s < to; ++s) {
            if (*s == '\r') {
                *out++ = '\n';
                if (s + 1 < to && s[1] == '\n') ++s;
            } else {
                *out++ = *s;
            }
        }
        return keep(start, out);
    }

    // Character data up to the next '<'. A run of white space alone is dropped.
    void text() {
        const char* const from = p_;
        while (p_ < end_ && isSpace(*p_)) ++p_;  // most runs, between tags
        if (p_ == end_ || *p_ == '<') return;
        // There is more than white space, so reading starts over and the blanks around the words
        // stay in the value. A lone "&#32;" is kept too, as the check above sees only its '&'.
        p_ = from;
        char* out = nullptr;  // set once the run must be rewritten
        for (;;) {
            const char* run = p_;
            while (p_ < end_ && (classOf(*p_) & kTextPlain)) ++p_;
            copy(out, run, p_);
            // Any markup ends the run, so "a<!-- -->b" gives two Text nodes. At the end of the
            // text content() reports the missing end tag.
            if (p_ == end_ || *p_ == '<') break;
            const auto c = static_cast<unsigned char>(*p_);
            if (c >= 0x80) {
                wideInto(out);
            } else if (c == '&') {
                if (!out) out = rewrite(from);
                reference(out);
            } else if (c == ']') {
                // A ']' on its own is ordinary text; it is refused only when "]>" follows.
                if (ahead("]]>")) fault(p_, "']]>' in text");
                if (out) *out++ = ']';
                ++p_;
            } else if (c == '\r') {
                if (!out) out = rewrite(from);
                *out++ = '\n';
                ++p_;
                if (p_ < end_ && *p_ == '\n') ++p_;
            } else {
                fault(p_, "the character " + hexCode(c) + " is not allowed in XML");
            }
        }
        XmlTree::Node n;
        n.kind = XmlTree::Node::Text;
        n.offset = static_cast<size_t>(from - begin_);
        n.value = out ? keep(decoded_.get() + used_, out) : std::string_view(from, static_cast<size_t>(p_ - from));
        add(std::move(n));
    }

    const char* const begin_;
    const char* p_;
    const char* const end_;
    std::vector<XmlTree::Node>& nodes_;
    std::vector<XmlAttribute>& attributes_;
    std::unique_ptr<char[]>& decoded_;
    // Bytes of decoded_ taken up by kept values; the next rewrite starts there.
    size_t used_ = 0;
    // The path from the root down to the innermost open element; empty again once the root is
    // closed.
    std::vector<Open> open_;
    std::unordered_set<std::string_view> seen_;
};

}  // namespace

bool XmlTree::read(std::string_view text, XmlFault& fault) {
    // A second read() drops the earlier tree, and with decoded_ the bytes its rewritten values
    // were held in.
    nodes_.clear();
    attributes_.clear();
    decoded_.reset();
    // Each node and each attribute takes at least one byte of text, so below this size no index
    // can reach kNone, which stands for "no link".
    if (text.size() >= kNone) {  // offsets and counts are 32 bits
        fault = {"the document is larger than 4 GiB", 0};
        return false;
    }
    // Room for a scene file's usual share of elements and attributes, so the lists seldom move.
    nodes_.reserve(text.size() / 64 + 1);
    // 6400 bytes give room for 101 nodes and 267 attributes; a denser document just makes the
    // lists grow.
    attributes_.reserve(text.size() / 24 + 1);
    try {
        Reader(text, nodes_, attributes_, decoded_).document();
        return true;
    } catch (const Stop& s) {
        // A failed read leaves an empty tree, not the part read up to the fault.
        nodes_.clear();
        attributes_.clear();
        decoded_.reset();
        fault = {s.description, s.offset};
        return false;
    }
}

}  // namespace platform
