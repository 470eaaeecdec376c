#include "platform/SceneFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <type_traits>
#include <unordered_map>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/XmlTree.h"

namespace platform {
namespace fs = std::filesystem;

SceneFileError::SceneFileError(std::string file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message),
      file_(std::move(file)),
      line_(line),
      message_(message) {}

// ---------------------------------------------------------------- value parsing

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> splitCommas(std::string_view s) {
    std::vector<std::string_view> out;
    for (;;) {
        size_t comma = s.find(',');
        out.push_back(trim(s.substr(0, comma)));
        if (comma == std::string_view::npos) return out;
        s.remove_prefix(comma + 1);
    }
}

// Most numbers in a scene are whole: read without the general float reader, to the same value.
bool parseSmallWhole(std::string_view s, float& out) {
    const bool minus = !s.empty() && s.front() == '-';
    if (minus) s.remove_prefix(1);
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = minus ? -static_cast<float>(v) : static_cast<float>(v);
    return true;
}

template <class T>
bool parseWhole(std::string_view s, T& out) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if constexpr (std::is_same_v<T, float>)
        if (parseSmallWhole(s, out)) return true;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && ptr == s.data() + s.size();
}

bool parseNumbers(std::string_view s, float* out, size_t n) {
    auto parts = splitCommas(s);
    if (parts.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!parseWhole(parts[i], out[i])) return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const std::string* Attrs::find(std::string_view key) {
    scratch_ = get(key);
    return scratch_ ? &*scratch_ : nullptr;
}

bool Attrs::has(std::string_view key) { return find(key) != nullptr; }

std::string Attrs::str(std::string_view key, const std::string& def) {
    const std::string* v = find(key);
    return v ? *v : def;
}

float Attrs::number(std::string_view key, float def) {
    const std::string* v = find(key);
    if (!v) return def;
    float out = 0;
    if (!parseWhole(*v, out)) fail("bad number '" + *v + "' for '" + std::string(key) + "' on " + elementName());
    return out;
}

int Attrs::integer(std::string_view key, int def) {
    const std::string* v = find(key);
    if (!v) return def;
    int out = 0;
    if (!parseWhole(*v, out)) fail("bad integer '" + *v + "' for '" + std::string(key) + "' on " + elementName());
    return out;
}

bool Attrs::flag(std::string_view key, bool def) {
    const std::string* v = find(key);
    if (!v) return def;
    if (*v == "1" || *v == "true") return true;
    if (*v == "0" || *v == "false") return false;
    fail("bad flag '" + *v + "' for '" + std::string(key) + "' on " + elementName() + " (1, 0, true or false)");
    return def;
}

Vec2 Attrs::vec2(std::string_view key, Vec2 def) {
    const std::string* v = find(key);
    if (!v) return def;
    float xy[2];
    if (!parseNumbers(*v, xy, 2)) fail("bad point '" + *v + "' for '" + std::string(key) + "' on " + elementName() + " (x,y)");
    return {xy[0], xy[1]};
}

Color Attrs::color(std::string_view key, Color def) {
    const std::string* v = find(key);
    if (!v) return def;
    const std::string& s = *v;
    float parts[4] = {1, 1, 1, 1};
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    for (size_t i = 1; ok && i < s.size(); i += 2) {
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        ok = hi >= 0 && lo >= 0;
        parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (!ok) fail("bad colour '" + s + "' for '" + std::string(key) + "' on " + elementName() + " (#RRGGBB or #RRGGBBAA)");
    return {parts[0], parts[1], parts[2], parts[3]};
}

// ---------------------------------------------------------------- registry

namespace {

// Looked up by views of the file's text, without making a string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Filled before scenes load, from the game thread, like the rest of the engine. Hashed: every
// element looks up its tag and each of its types.
struct Registry {
    std::unordered_map<std::string, ComponentFactory, TextHash, std::equal_to<>> components;
    std::unordered_map<std::string, ElementDefaults, TextHash, std::equal_to<>> tags;
    std::vector<std::pair<std::string, ElementDefaults>> roles;  // name pattern; registration order
};

void layoutFactory(Element& e, Attrs& a) {
    auto& r = e.getOrAddComponent<RectLayout>();
    r.stretch();
    r.pivot = {0.5f, 0.5f};
    const bool hasW = a.has("w"), hasH = a.has("h");
    const bool hasAnchor = a.has("anchor"), hasAnchors = a.has("anchors");
    if (a.flag("fill", false)) {
        if (hasW || hasH || hasAnchor || hasAnchors)
            a.fail("'fill' together with a size or anchors on " + a.elementName());
    } else {
        if (hasW != hasH) a.fail(std::string(hasW ? "'w' without 'h'" : "'h' without 'w'") + " on " + a.elementName());
        if (hasAnchor && hasAnchors) a.fail("both 'anchor' and 'anchors' on " + a.elementName());
        if (hasAnchors) {
            float v[4];
            std::string s = a.str("anchors");
            if (!parseNumbers(s, v, 4)) a.fail("bad anchors '" + s + "' on " + a.elementName() + " (x0,y0,x1,y1)");
            r.anchorMin = {v[0], v[1]};
            r.anchorMax = {v[2], v[3]};
        } else if (hasAnchor) {
            r.anchorMin = r.anchorMax = a.vec2("anchor", {});
        } else if (hasW) {
            r.anchorMin = r.anchorMax = {0.5f, 0.5f};
        }
        if (hasW) r.sizeDelta = {a.number("w", 0), a.number("h", 0)};
    }
    r.anchoredPosition = {a.number("x", 0), a.number("y", 0)};
    r.pivot = a.vec2("pivot", r.pivot);
}

void imageFactory(Element& e, Attrs& a) {
    auto& img = e.getOrAddComponent<Image>();
    auto path = a.get("img");
    if (!path) return;
    try {
        if (!Resources::hasPicture(*path)) a.fail("no picture '" + *path + "' in the catalogue for " + a.elementName());
        const PictureInfo& info = Resources::picture(*path);
        img.sprite = Sprite{*path, Rect{0, 0, static_cast<float>(info.width), static_cast<float>(info.height)}};
    } catch (const ResourceError& err) {
        a.fail(err.what());
    }
}

void canvasFactory(Element& e, Attrs& a) {
    auto& c = e.getOrAddComponent<Canvas>();
    c.sortingOrder = a.integer("order", c.sortingOrder);
    if (auto o = a.get("orient")) {
        if (*o == "縦" || *o == "portrait") c.orientation = Orientation::Portrait;
        else if (*o == "横" || *o == "landscape") c.orientation = Orientation::Landscape;
        else a.fail("bad orient '" + *o + "' on " + a.elementName() + " (縦, 横, portrait or landscape)");
    }
}

Registry& registry() {
    static Registry* r = [] {
        auto* reg = new Registry;
        reg->components["RectLayout"] = layoutFactory;
        reg->components["Image"] = imageFactory;
        reg->components["Text"] = [](Element& e, Attrs& a) {
            auto& t = e.getOrAddComponent<Text>();
            t.text = a.str("text", t.text);
        };
        reg->components["Button"] = [](Element& e, Attrs& a) {
            auto& b = e.getOrAddComponent<Button>();
            b.interactable = a.flag("interactable", b.interactable);
        };
        reg->components["Canvas"] = canvasFactory;
        reg->components["Camera"] = [](Element& e, Attrs&) { e.getOrAddComponent<Camera>(); };
        reg->tags["e"] = {};
        reg->tags["canvas"] = {{"Canvas"}, {}};
        reg->tags["img"] = {{"Image"}, {}};
        reg->tags["text"] = {{"Text"}, {}};
        reg->tags["button"] = {{"Image", "Button"}, {}};
        return reg;
    }();
    return *r;
}

// ---------------------------------------------------------------- expressions

struct Vars {
    // Names are views of the loop's or the family's own, which outlive their rounds; inner loops
    // last, so they shadow.
    std::vector<std::pair<std::string_view, long long>> list;
    const long long* find(std::string_view n) const {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->first.size() == n.size() && std::memcmp(it->first.data(), n.data(), n.size()) == 0) return &it->second;
        return nullptr;
    }
};

struct ExprError {
    std::string why;
};

// An expression read once into steps and run for every round of its loop or family. The steps
// keep the order in which reading and working out used to interleave, so a file's first fault is
// still the one reported: a fault found while reading becomes a step of its own at that point.
struct Op {
    enum Kind : unsigned char { Push, Load, Neg, Add, Sub, Mul, Div, Mod, Eq, Ne, Le, Ge, Lt, Gt, Fail };
    explicit Op(Kind k, long long v = 0, std::string_view n = {}, std::string w = {})
        : kind(k), value(v), name(n), why(std::move(w)) {}
    Kind kind;
    long long value;        // Push
    std::string_view name;  // Load: a view of the document's text
    std::string why;        // Fail
};

class ExprReader {
public:
    // Each '(' and sign recurses; a hostile file must not reach the end of the stack.
    static constexpr int kMaxDepth = 100;

    ExprReader(std::string_view s, std::vector<Op>& out) : s_(s), out_(out) {}
    void read() {
        try {
            comparison();
            skip();
            if (i_ != s_.size()) throw ExprError{"unexpected '" + std::string(s_.substr(i_)) + "'"};
        } catch (const ExprError& e) {
            out_.emplace_back(Op::Fail, 0, std::string_view{}, e.why);
        }
    }

private:
    void skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    // The next character past blanks, or none: most values end after a single number or name.
    char peek() {
        skip();
        return i_ < s_.size() ? s_[i_] : '\0';
    }
    bool eat(std::string_view op) {
        skip();
        if (s_.substr(i_, op.size()) != op) return false;
        i_ += op.size();
        return true;
    }
    void emit(Op::Kind k) { out_.emplace_back(k); }
    void comparison() {
        additive();
        for (;;) {
            if (const char c = peek(); c != '=' && c != '!' && c != '<' && c != '>') return;
            Op::Kind k;
            if (eat("==")) k = Op::Eq;
            else if (eat("!=")) k = Op::Ne;
            else if (eat("<=")) k = Op::Le;
            else if (eat(">=")) k = Op::Ge;
            else if (eat("<")) k = Op::Lt;
            else if (eat(">")) k = Op::Gt;
            else return;
            additive();
            emit(k);
        }
    }
    void additive() {
        term();
        for (;;) {
            if (const char c = peek(); c != '+' && c != '-') return;
            Op::Kind k;
            if (eat("+")) k = Op::Add;
            else if (eat("-")) k = Op::Sub;
            else return;
            term();
            emit(k);
        }
    }
    void term() {
        unary();
        for (;;) {
            if (const char c = peek(); c != '*' && c != '/' && c != '%') return;
            Op::Kind k;
            if (eat("*")) k = Op::Mul;
            else if (eat("/")) k = Op::Div;
            else if (eat("%")) k = Op::Mod;
            else return;
            unary();
            emit(k);
        }
    }
    struct Deeper {
        explicit Deeper(int& depth) : depth_(depth) {
            if (++depth_ > kMaxDepth) throw ExprError{"nested more than " + std::to_string(kMaxDepth) + " deep"};
        }
        ~Deeper() { --depth_; }
        int& depth_;
    };
    void unary() {
        const Deeper d(depth_);
        const char c = peek();
        if (c == '-' || c == '+') ++i_;
        if (c == '-') {
            unary();
            emit(Op::Neg);
        } else if (c == '+') {
            unary();
        } else {
            primary();
        }
    }
    void primary() {
        if (peek() == '(') {
            ++i_;
            comparison();
            if (!eat(")")) throw ExprError{"missing ')'"};
            return;
        }
        const size_t start = i_;
        if (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
            long long v = 0;
            auto [p, ec] = std::from_chars(s_.data() + start, s_.data() + i_, v);
            if (ec != std::errc()) throw ExprError{"number too large"};
            out_.emplace_back(Op::Push, v);
            return;
        }
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
        if (i_ == start) throw ExprError{i_ < s_.size() ? "unexpected '" + std::string(s_.substr(i_)) + "'" : "missing value"};
        out_.emplace_back(Op::Load, 0, s_.substr(start, i_ - start));
    }

    std::string_view s_;
    std::vector<Op>& out_;
    size_t i_ = 0;
    int depth_ = 0;
};

// Runs the steps over the variables; `stack` is kept between calls so a build allocates it once.
long long run(const std::vector<Op>& ops, const Vars& vars, std::vector<long long>& stack) {
    stack.clear();
    auto pop = [&] {
        const long long v = stack.back();
        stack.pop_back();
        return v;
    };
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::Push: stack.push_back(op.value); continue;
            case Op::Load: {
                const long long* v = vars.find(op.name);
                if (!v) throw ExprError{"unknown variable '" + std::string(op.name) + "'"};
                stack.push_back(*v);
                continue;
            }
            case Op::Neg:
                if (stack.back() == LLONG_MIN) throw ExprError{"number too large"};
                stack.back() = -stack.back();
                continue;
            case Op::Fail: throw ExprError{op.why};
            default: break;
        }
        const long long r = pop();
        long long& l = stack.back();
        switch (op.kind) {
            case Op::Add:
                if (__builtin_add_overflow(l, r, &l)) throw ExprError{"number too large"};
                break;
            case Op::Sub:
                if (__builtin_sub_overflow(l, r, &l)) throw ExprError{"number too large"};
                break;
            case Op::Mul:
                if (__builtin_mul_overflow(l, r, &l)) throw ExprError{"number too large"};
                break;
            case Op::Div:
            case Op::Mod:
                if (r == 0) throw ExprError{"division by zero"};
                if (l == LLONG_MIN && r == -1) throw ExprError{"number too large"};
                l = op.kind == Op::Div ? l / r : l % r;
                break;
            case Op::Eq: l = l == r; break;
            case Op::Ne: l = l != r; break;
            case Op::Le: l = l <= r; break;
            case Op::Ge: l = l >= r; break;
            case Op::Lt: l = l < r; break;
            case Op::Gt: l = l > r; break;
            default: break;
        }
    }
    return stack.back();
}

// ---------------------------------------------------------------- building

// A file being read: its text, and the tree read from it.
struct Source {
    using Node = XmlTree::Node;

    const std::string& label;
    std::string_view text;
    XmlTree tree;

    Source(const std::string& l, std::string_view t) : label(l), text(t) {}
    int lineAt(size_t offset) const {
        if (lineStarts_.empty()) {  // only a message needs lines
            lineStarts_.push_back(0);
            for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p)));)
                lineStarts_.push_back(static_cast<size_t>(++p - text.data()));
        }
        auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
        return static_cast<int>(it - lineStarts_.begin());
    }
    int lineOf(const Node& n) const { return lineAt(n.offset); }
    XmlTree::Children children(const Node& n) const { return tree.children(n); }
    std::span<const XmlAttribute> attributes(const Node& n) const { return tree.attributes(n); }
    [[noreturn]] void fail(int line, const std::string& message) const { throw SceneFileError(label, line, message); }

private:
    mutable std::vector<size_t> lineStarts_;  // offsets where each line begins
};

// A node's line, looked up only when a message needs it: most nodes never fail.
struct LineOf {
    const Source* src;
    size_t offset;
    LineOf(const Source* s, const XmlTree::Node& n) : src(s), offset(n.offset) {}
    LineOf() : src(nullptr), offset(0) {}
    operator int() const { return src->lineAt(offset); }
};

// The format after an expression's colon: "0" and a width pads with zeros, a closing "x" or "X"
// writes hex. None when the format is not one of those.
struct Format {
    bool hex = false, upper = false;
    int width = 0;
};

std::optional<Format> readFormat(std::string_view fmt) {
    Format f;
    f.hex = !fmt.empty() && (fmt.back() == 'x' || fmt.back() == 'X');
    f.upper = f.hex && fmt.back() == 'X';
    if (f.hex) fmt.remove_suffix(1);
    if (!fmt.empty()) {
        const std::string_view w = fmt.substr(1);
        const bool digits = !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (fmt.front() != '0' || !digits || !parseWhole(w, f.width) || f.width < 1 || f.width > 20) return std::nullopt;
    } else if (!f.hex) {
        return std::nullopt;
    }
    return f;
}

// Appends the value as the format asks; false when it cannot (hex takes 0 or more).
bool writeValue(std::string& out, long long v, const Format& f) {
    if (f.hex && v < 0) return false;
    char buf[32];
    char* end;
    if (f.hex) {
        end = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(v), 16).ptr;
        if (f.upper)
            for (char* c = buf; c != end; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    } else {
        // The magnitude, the smallest number's too.
        end = std::to_chars(buf, buf + sizeof buf, v < 0 ? -(v + 1) + 1ULL : static_cast<unsigned long long>(v)).ptr;
    }
    const int digits = static_cast<int>(end - buf);
    if (v < 0) out += '-';
    if (digits < f.width) out.append(static_cast<size_t>(f.width - digits), '0');
    out.append(buf, end);
    return true;
}

// "{expr}" and "{expr:format}" parts replaced by their values; the rest copied as is. A value is
// read once per build and worked out again for every round of the loops and families around it.
class Substitution {
public:
    // What a whole file may make its reader work out and build, over every round of its loops and
    // families: a long sum in a long loop, or long values made many times over, must end.
    static constexpr long long kMaxEvaluated = 16LL << 20;  // characters of values with {...}
    static constexpr long long kMaxBuilt = 64LL << 20;      // bytes of the values made

    std::string operator()(std::string_view value, const Vars& vars, const Source& src, LineOf line) {
        std::string out;
        into(out, value, vars, src, line);
        return out;
    }
    // The same written over `out`, whose room is kept.
    void into(std::string& out, std::string_view value, const Vars& vars, const Source& src, LineOf line) {
        if (value.find('{') == std::string_view::npos) {  // most values
            countBuilt(value.size(), src, line);
            out.assign(value);
            return;
        }
        evaluated_ += static_cast<long long>(value.size());
        if (evaluated_ > kMaxEvaluated)
            src.fail(line, "the file works out more than " + std::to_string(kMaxEvaluated) +
                               " characters of {...} values in all rounds of its loops and families");
        auto it = templates_.find(value.data());
        if (it == templates_.end() || it->second.size != value.size())
            it = templates_.insert_or_assign(value.data(), Template{value.size(), read(value)}).first;
        out.clear();
        if (value.size() > out.capacity()) out.reserve(value.size() + 8);
        for (const Part& part : it->second.parts) {
            switch (part.kind) {
                case Part::Literal: out += part.text; continue;
                case Part::Unclosed: src.fail(line, "unclosed '{' in '" + std::string(value) + "'");
                case Part::Expression: break;
            }
            long long v = 0;
            try {
                v = run(part.ops, vars, stack_);
            } catch (const ExprError& e) {
                src.fail(line, "bad expression '{" + std::string(part.text) + "}': " + e.why);
            }
            if (!part.formatted) {
                char buf[24];
                out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
            } else if (!part.format || !writeValue(out, v, *part.format)) {
                src.fail(line, "bad format in '{" + std::string(part.text) + "}' for the value " + std::to_string(v) +
                                   " (:02 pads to two digits, :X or :02X writes a number of 0 or more in hex)");
            }
        }
        countBuilt(out.size(), src, line);
    }

private:
    void countBuilt(size_t size, const Source& src, LineOf line) {
        built_ += static_cast<long long>(size);
        if (built_ > kMaxBuilt)
            src.fail(line, "the file builds more than " + std::to_string(kMaxBuilt) +
                               " bytes of attribute values in all rounds of its loops and families");
    }
    long long evaluated_ = 0;
    long long built_ = 0;

    struct Part {
        enum Kind : unsigned char { Literal, Expression, Unclosed };
        explicit Part(Kind k, std::string_view t = {}) : kind(k), text(t) {}
        Kind kind;
        std::string_view text;  // the literal run, or what stands between the braces
        std::vector<Op> ops;
        bool formatted = false;  // a colon was given
        std::optional<Format> format;
    };

    // A fault in the value's shape is kept as a part where it stands: the parts before it still
    // run first, as they did when values were read every time.
    static std::vector<Part> read(std::string_view value) {
        std::vector<Part> parts;
        for (size_t i = 0; i < value.size();) {
            if (value[i] != '{') {
                const size_t open = std::min(value.find('{', i), value.size());
                parts.emplace_back(Part::Literal, value.substr(i, open - i));
                i = open;
                continue;
            }
            const size_t close = value.find('}', i);
            if (close == std::string_view::npos) {
                parts.emplace_back(Part::Unclosed);
                break;
            }
            Part p(Part::Expression, value.substr(i + 1, close - i - 1));
            const size_t colon = p.text.find(':');
            ExprReader(p.text.substr(0, colon), p.ops).read();
            p.formatted = colon != std::string_view::npos;
            if (p.formatted) p.format = readFormat(p.text.substr(colon + 1));
            parts.push_back(std::move(p));
            i = close + 1;
        }
        return parts;
    }

    struct Template {
        size_t size;
        std::vector<Part> parts;
    };
    // Keyed by where the value stands in its parsed document; the documents outlive the build.
    std::unordered_map<const char*, Template> templates_;
    std::vector<long long> stack_;
};

bool isIdentifier(std::string_view s) {
    return !s.empty() && !std::isdigit(static_cast<unsigned char>(s[0])) &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Keys are mostly a letter or two and type names differ early: the first character settles most
// comparisons without a call.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a.front() == b.front() && a == b));
}

class ElementAttrs : public Attrs {
public:
    struct Own {
        std::string_view key;  // in the parsed document, which outlives the build
        std::string value;
        bool used = false;
    };

    // Ready for the next element; what the last one held is dropped, its room kept (the values'
    // too: the slots stay, so most values are written without an allocation).
    void reset(const Source& src, LineOf line) {
        src_ = &src;
        line_ = line;
        count_ = 0;
        defaults_.clear();
        keys_ = 0;
    }

    std::optional<std::string> get(std::string_view key) override {
        const std::string* v = find(key);
        return v ? std::optional<std::string>(*v) : std::nullopt;
    }
    const std::string* find(std::string_view key) override {
        if (!mayHave(key)) return nullptr;
        for (auto& a : own())
            if (sameText(a.key, key)) {
                a.used = true;
                return &a.value;
            }
        for (auto* d : defaults_)
            for (auto& [k, v] : d->attributes)
                if (sameText(k, key)) return &v;
        return nullptr;
    }
    const std::string& elementName() const override { return name_; }
    [[noreturn]] void fail(const std::string& message) const override { src_->fail(line_, message); }

    // The slot of the attribute's value, to be written. The reader refuses an attribute given twice.
    std::string& addOwn(std::string_view key) {
        if (count_ == own_.size()) own_.emplace_back();
        Own& a = own_[count_++];
        a.key = key;
        a.used = false;
        keys_ |= bit(key);
        return a.value;
    }
    // Searched in this order after the element's own attributes.
    void addDefaults(const ElementDefaults& d) {
        defaults_.push_back(&d);
        for (auto& kv : d.attributes) keys_ |= bit(kv.first);
    }
    // The element's name, read from its "name" as str("name") reads it.
    void takeName() {
        const std::string* n = find("name");
        if (n) name_.assign(*n);
        else name_.clear();
    }
    // Present in the file or the defaults, without counting as read.
    bool present(std::string_view key) const {
        if (!mayHave(key)) return false;
        for (auto& a : own())
            if (sameText(a.key, key)) return true;
        for (auto* d : defaults_)
            for (auto& kv : d->attributes)
                if (sameText(kv.first, key)) return true;
        return false;
    }
    void checkAllRead() const {
        for (auto& a : own())
            if (!a.used) fail("unknown attribute '" + std::string(a.key) + "' on " + name_);
    }

private:
    // A components asks for many keys an element does not have; one bit per first character and
    // length answers most of those at once.
    static uint64_t bit(std::string_view key) {
        return uint64_t{1} << ((static_cast<unsigned char>(key.empty() ? 0 : key.front()) + key.size() * 7) & 63);
    }
    bool mayHave(std::string_view key) const { return (keys_ & bit(key)) != 0; }
    std::span<Own> own() { return {own_.data(), count_}; }
    std::span<const Own> own() const { return {own_.data(), count_}; }

    const Source* src_ = nullptr;
    LineOf line_{};
    std::string name_;
    std::vector<Own> own_;  // the first count_ are this element's
    size_t count_ = 0;
    std::vector<const ElementDefaults*> defaults_;
    uint64_t keys_ = 0;
};

using Node = XmlTree::Node;

const Node& parse(Source& src, std::string_view rootTag);

class Builder {
public:
    static constexpr long long kMaxRepeats = 100000;  // a typo in 'to' must not hang the load
    // What a whole file may ask for: the reader recurses per level, and loops multiply.
    static constexpr int kMaxElementDepth = 256;
    static constexpr int kMaxLoopDepth = 32;
    static constexpr long long kMaxElements = 100000;
    static constexpr long long kMaxRounds = 1000000;
    // What families files may bring in: each counts, and their bytes count with the file's own.
    static constexpr int kMaxIncludes = 64;
    static constexpr long long kMaxBytes = 16LL << 20;
    static constexpr size_t kMaxNameBytes = 1000;

    Builder(Scene& scene, const Source& src, Registry& reg, size_t bytes)
        : scene_(scene), src_(&src), reg_(reg), bytes_(static_cast<long long>(bytes)) {}

    // The tree holds no comments, no processing instructions and no runs of white space alone.
    void children(const Node& node, Element* parent) {
        for (const Node& n : src_->children(node)) {
            if (n.kind != Node::Element) {
                if (!trim(n.value).empty()) src_->fail(src_->lineOf(n), "unexpected text '" + std::string(trim(n.value)) + "'");
                continue;
            }
            const std::string_view tag = n.name;
            if (tag == "for") loop(n, parent);
            else if (tag == "family") define(n, parent);
            else if (tag == "families") include(n, parent);
            else if (auto f = families_.find(tag); f != families_.end()) use(n, f->second, parent);
            else element(n, parent);
        }
    }

    std::vector<Element*> survivors;

private:
    void loop(const Node& n, Element* parent) {
        const LineOf line{src_, n};
        std::string var;
        std::optional<long long> from, to;
        for (const XmlAttribute& a : src_->attributes(n)) {
            const std::string key(a.name);
            const std::string value = substitute_(a.value, vars_, *src_, line);
            if (key == "var") {
                var = value;
            } else if (key == "from" || key == "to") {
                int v = 0;  // int range, so the repeat count below cannot overflow
                if (!parseWhole(value, v)) src_->fail(line, "bad integer '" + value + "' for '" + key + "' of <for>");
                (key == "from" ? from : to) = v;
            } else {
                src_->fail(line, "unknown attribute '" + key + "' on <for>");
            }
        }
        if (!isIdentifier(var)) src_->fail(line, "<for> needs a variable name in 'var'");
        if (!from || !to) src_->fail(line, "<for> needs 'from' and 'to'");
        if (*to - *from >= kMaxRepeats) src_->fail(line, "<for> repeats more than " + std::to_string(kMaxRepeats) + " times");
        if (loopDepth_ == kMaxLoopDepth)
            src_->fail(line, "<for> nested more than " + std::to_string(kMaxLoopDepth) + " deep among loops and families");
        const Level level(loopDepth_);
        for (long long i = *from; i <= *to; ++i) {
            if (++rounds_ > kMaxRounds)
                src_->fail(line, "<for> loops and families of this file run more than " + std::to_string(kMaxRounds) + " rounds");
            vars_.list.emplace_back(var, i);
            children(n, parent);
            vars_.list.pop_back();
        }
    }

    struct Family {
        const Node* node;
        const Source* src;  // the file it was defined in
        std::vector<std::pair<std::string, std::optional<long long>>> params;  // name, default
    };

    void define(const Node& n, Element* parent) {
        const LineOf line{src_, n};
        if (parent || !vars_.list.empty() || !expanding_.empty())
            src_->fail(line, "<family> stands only directly in <scene>");
        Family f{&n, src_, {}};
        std::string tag;
        for (const XmlAttribute& a : src_->attributes(n)) {
            const std::string key(a.name), value(a.value);
            if (key == "tag") {
                tag = value;
                continue;
            }
            if (!isIdentifier(key)) src_->fail(line, "'" + key + "' of <family> is not a variable name");
            std::optional<long long> def;
            if (!value.empty()) {
                int v = 0;
                if (!parseWhole(value, v)) src_->fail(line, "bad integer '" + value + "' for '" + key + "' of <family>");
                def = v;
            }
            f.params.emplace_back(key, def);
        }
        if (tag.empty()) src_->fail(line, "<family> without a tag");
        if (tag == "for" || tag == "family" || reg_.tags.count(tag) || families_.count(tag))
            src_->fail(line, "<family> tag '" + tag + "' is taken");
        families_.emplace(tag, std::move(f));
    }

    // The family's content where its tag stands; its attributes are the only variables there.
    void use(const Node& n, const Family& f, Element* parent) {
        const LineOf line{src_, n};
        const std::string tag(n.name);
        Vars& params = paramsAt(loopDepth_);
        params.list.clear();
        for (const XmlAttribute& a : src_->attributes(n)) {
            const std::string_view key = a.name;
            auto p = std::find_if(f.params.begin(), f.params.end(), [&](auto& kv) { return kv.first == key; });
            if (p == f.params.end()) src_->fail(line, "unknown attribute '" + std::string(key) + "' on <" + tag + ">");
            const std::string value = substitute_(a.value, vars_, *src_, line);
            int v = 0;
            if (!parseWhole(value, v)) src_->fail(line, "bad integer '" + value + "' for '" + p->first + "' of <" + tag + ">");
            params.list.emplace_back(p->first, v);
        }
        for (auto& [key, def] : f.params)
            if (!params.find(key)) {
                if (!def) src_->fail(line, "<" + tag + "> needs '" + key + "'");
                params.list.emplace_back(key, *def);
            }
        if (std::find(expanding_.begin(), expanding_.end(), &f) != expanding_.end())
            src_->fail(line, "<" + tag + "> uses itself");
        // A family nests and repeats like a loop: it counts against the same bounds.
        if (loopDepth_ == kMaxLoopDepth)
            src_->fail(line, "<" + tag + "> nested more than " + std::to_string(kMaxLoopDepth) + " deep among loops and families");
        if (++rounds_ > kMaxRounds)
            src_->fail(line, "<" + tag + ">: loops and families of this file run more than " + std::to_string(kMaxRounds) + " rounds");
        const Level level(loopDepth_);

        std::swap(vars_, params);
        expanding_.push_back(&f);
        const Source* user = src_;
        src_ = f.src;
        try {
            children(*f.node, parent);
        } catch (const SceneFileError& e) {
            const std::string where = user == f.src ? "" : " of " + user->label;
            throw SceneFileError(e.file(), e.line(),
                                 e.message() + " (in <" + tag + "> at line " + std::to_string(line) + where + ")");
        }
        src_ = user;
        expanding_.pop_back();
        std::swap(vars_, params);
    }

    // <families file="quiz/families"/>: the families of another file under the scenes folder
    // (assets/scenes/quiz/families.xml, whose root is <families>), defined here as if written here.
    void include(const Node& n, Element* parent) {
        const LineOf line{src_, n};
        if (parent || !vars_.list.empty() || !expanding_.empty())
            src_->fail(line, "<families> stands only directly in <scene>");
        std::string path;
        for (const XmlAttribute& a : src_->attributes(n)) {
            if (a.name != "file") src_->fail(line, "unknown attribute '" + std::string(a.name) + "' on <families>");
            path = a.value;
        }
        if (path.empty()) src_->fail(line, "<families> needs a 'file'");
        if (n.firstChild != XmlTree::kNone) src_->fail(line, "<families> holds nothing");
        if (++includes_ > kMaxIncludes)
            src_->fail(line, "<families>: the file brings in more than " + std::to_string(kMaxIncludes) + " families files");
        const fs::path file = SceneFile::fileOf(path);
        const fs::path real = insideScenes(path, file, line);
        OwnFile found = readOwnFile(real, static_cast<uintmax_t>(kMaxBytes - bytes_));
        if (found.status == OwnFile::TooLarge)
            src_->fail(line, "<families>: the file and the families files it brings in come to more than " +
                                 std::to_string(kMaxBytes) + " bytes");
        if (found.status != OwnFile::Read) src_->fail(line, "cannot read the families file " + file.string());
        bytes_ += static_cast<long long>(found.text.size());
        auto& inc = *included_.emplace_back(std::make_unique<Included>(file.string(), std::move(found.text)));
        const Node& root = parse(inc.src, "families");
        const Source* user = src_;
        src_ = &inc.src;
        for (const Node& f : src_->children(root)) {
            if (f.kind != Node::Element) continue;
            if (f.name != "family")
                src_->fail(src_->lineOf(f), "a families file holds only <family>, not <" + std::string(f.name) + ">");
            define(f, nullptr);
        }
        src_ = user;
    }

    // Where a families file really is, which must be inside the folder of scene files: no "..",
    // no absolute path, no link leading out.
    fs::path insideScenes(const std::string& path, const fs::path& file, LineOf line) const {
        const fs::path written(path);
        bool climbs = written.is_absolute() || written.has_root_name() || written.has_root_directory();
        for (const fs::path& part : written) climbs = climbs || part == "..";
        if (climbs) src_->fail(line, "the families file '" + path + "' is not inside the folder of scene files");
        std::error_code ec;
        const fs::path real = fs::canonical(file, ec);
        if (ec) src_->fail(line, "cannot read the families file " + file.string());
        const fs::path root = fs::canonical(Paths::assetsFolder() / "scenes", ec);
        const auto [end, at] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
        if (ec || end != root.end() || at == real.end())
            src_->fail(line, "the families file '" + path + "' is not inside the folder of scene files");
        return real;
    }

    struct Included {
        std::string label, text;
        Source src;
        Included(std::string l, std::string t) : label(std::move(l)), text(std::move(t)), src(label, text) {}
    };

    struct Level {
        explicit Level(int& depth) : depth_(++depth) {}
        ~Level() { --depth_; }
        int& depth_;
    };

    void element(const Node& n, Element* parent) {
        const LineOf line{src_, n};
        if (elementDepth_ == kMaxElementDepth)
            src_->fail(line, "elements nested more than " + std::to_string(kMaxElementDepth) + " deep");
        if (++elements_ > kMaxElements) src_->fail(line, "the file makes more than " + std::to_string(kMaxElements) + " elements");
        const Level level(elementDepth_);
        auto tag = reg_.tags.find(n.name);
        if (tag == reg_.tags.end()) src_->fail(line, "unknown tag '" + std::string(n.name) + "'");

        Scratch& scratch = scratchAt(elementDepth_);
        ElementAttrs& attrs = scratch.attrs;
        attrs.reset(*src_, line);
        for (const XmlAttribute& a : src_->attributes(n)) substitute_.into(attrs.addOwn(a.name), a.value, vars_, *src_, line);
        attrs.takeName();
        const std::string& name = attrs.elementName();
        if (name.empty()) src_->fail(line, "<" + std::string(n.name) + "> without a name");
        if (name.size() > kMaxNameBytes)
            src_->fail(line, "the name of <" + std::string(n.name) + "> is longer than " + std::to_string(kMaxNameBytes) +
                                 " bytes");

        // Types in the order they apply: tag, every role whose pattern the name matches, then the file's list.
        // Views of the registry's names and of the file's list, which both outlive this call.
        std::vector<std::string_view>& types = scratch.types;
        types.clear();
        auto listed = [&](std::string_view t) {
            return std::any_of(types.begin(), types.end(), [&](std::string_view u) { return sameText(u, t); });
        };
        auto add = [&](std::string_view t) {
            if (!listed(t)) types.push_back(t);
        };
        std::vector<const ElementDefaults*>& roles = scratch.roles;
        roles.clear();
        for (auto& [pattern, d] : reg_.roles)
            if (SceneFile::nameMatches(name, pattern)) roles.push_back(&d);
        for (auto& t : tag->second.components) add(t);
        for (auto* r : roles) {
            for (auto& t : r->components) add(t);
            attrs.addDefaults(*r);
        }
        attrs.addDefaults(tag->second);
        if (const std::string* list = attrs.find("c"))
            for (auto t : splitCommas(*list))
                if (!t.empty()) add(t);

        static constexpr std::string_view kGeometry[] = {"x", "y", "w", "h", "anchor", "anchors", "pivot", "fill"};
        bool layout = false;
        for (const Element* p = parent; p && !layout; p = p->parent()) layout = uiComponent<Canvas>(*p) != nullptr;
        layout = layout || listed("Canvas");
        for (std::string_view g : kGeometry) layout = layout || attrs.present(g);
        if (layout && !listed("RectLayout"))
            types.insert(types.begin(), "RectLayout");

        std::vector<const ComponentFactory*>& factories = scratch.factories;
        factories.clear();
        for (auto& t : types) {
            auto f = reg_.components.find(t);
            if (f == reg_.components.end()) src_->fail(line, "unknown component '" + std::string(t) + "' on " + name);
            factories.push_back(&f->second);
        }

        Element& e = parent ? parent->createChild(name) : scene_.createRoot(name);
        for (size_t i = 0; i < factories.size(); ++i) {
            try {
                (*factories[i])(e, attrs);
            } catch (const SceneFileError&) {
                throw;
            } catch (const std::exception& err) {
                attrs.fail("component '" + std::string(types[i]) + "' on " + name + ": " + err.what());
            }
        }

        // Whatever kind of graphic a factory added.
        if (auto* g = uiComponent<Graphic>(e)) {
            g->color = attrs.color("color", g->color);
            g->color.a = attrs.number("alpha", g->color.a);
            g->setDrawn(attrs.flag("drawn", g->drawn()));
            g->hitTest = attrs.flag("hit", g->hitTest);
        }
        if (attrs.has("active")) e.setActive(attrs.flag("active", true));
        if (attrs.flag("survive", false)) {
            if (parent) attrs.fail("'survive' on " + name + ", which is not a root element");
            survivors.push_back(&e);
        }
        attrs.checkAllRead();
        children(n, &e);
    }

    // What reading one element needs, kept per depth: a build allocates it once per level, and an
    // element's children reuse none of what it still holds.
    struct Scratch {
        ElementAttrs attrs;
        std::vector<std::string_view> types;
        std::vector<const ElementDefaults*> roles;
        std::vector<const ComponentFactory*> factories;
    };
    Vars& paramsAt(int depth) {
        while (params_.size() <= static_cast<size_t>(depth)) params_.emplace_back();
        return params_[static_cast<size_t>(depth)];
    }
    Scratch& scratchAt(int depth) {
        while (scratch_.size() <= static_cast<size_t>(depth)) scratch_.push_back(std::make_unique<Scratch>());
        return *scratch_[static_cast<size_t>(depth)];
    }

    Scene& scene_;
    const Source* src_;  // the file being read: the scene's, or a families file while its family is built
    Registry& reg_;
    Vars vars_;
    Substitution substitute_;
    std::vector<std::unique_ptr<Scratch>> scratch_;
    std::vector<std::unique_ptr<Included>> included_;  // kept while their families may be used
    std::unordered_map<std::string, Family, TextHash, std::equal_to<>> families_;  // nodes stay put
    std::vector<const Family*> expanding_;  // the families being built, outermost first
    std::deque<Vars> params_;  // a family use's variables, per loop depth; references stay valid as it grows
    int elementDepth_ = 0;
    int loopDepth_ = 0;
    long long elements_ = 0;
    long long rounds_ = 0;
    int includes_ = 0;
    long long bytes_;  // the file's own and what its families files brought in
};

// Checked and read in one pass: a file that is not well-formed XML builds nothing.
const Node& parse(Source& src, std::string_view rootTag) {
    XmlFault fault;
    if (!src.tree.read(src.text, fault)) src.fail(src.lineAt(fault.offset), fault.description);
    const Node& root = src.tree.root();
    if (root.name != rootTag) src.fail(src.lineOf(root), "the root element must be <" + std::string(rootTag) + ">");
    return root;
}

}  // namespace

void SceneFile::registerComponent(const std::string& type, ComponentFactory factory) {
    Registry& r = registry();
    r.components[type] = std::move(factory);
}

bool SceneFile::firstRegistration(std::string_view group) {
    static std::set<std::string, std::less<>> done;
    if (done.contains(group)) return false;
    done.emplace(group);
    return true;
}

bool SceneFile::hasComponent(const std::string& type) {
    Registry& r = registry();
    return r.components.count(type) != 0;
}

void SceneFile::registerTag(const std::string& tag, ElementDefaults defaults) {
    Registry& r = registry();
    r.tags[tag] = std::move(defaults);
}

void SceneFile::registerRole(const std::string& namePattern, ElementDefaults defaults) {
    Registry& r = registry();
    for (auto& [pattern, d] : r.roles)
        if (pattern == namePattern) {
            d = std::move(defaults);
            return;
        }
    r.roles.emplace_back(namePattern, std::move(defaults));
}

bool SceneFile::nameMatches(std::string_view name, std::string_view pattern) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Plain characters in a loop: most names part from most patterns at the first one.
    while (!pattern.empty() && pattern.front() != '*' && pattern.front() != '#') {
        if (name.empty() || name.front() != pattern.front()) return false;
        name.remove_prefix(1);
        pattern.remove_prefix(1);
    }
    if (pattern.empty()) return name.empty();
    if (pattern.front() == '*') {
        pattern.remove_prefix(1);
        // A plain character next can only match where the name has it.
        const bool plain = !pattern.empty() && pattern.front() != '*' && pattern.front() != '#';
        for (size_t i = 0; i <= name.size(); ++i)
            if ((!plain || (i < name.size() && name[i] == pattern.front())) && nameMatches(name.substr(i), pattern))
                return true;
        return false;
    }
    for (size_t i = 1; i <= name.size() && digit(name[i - 1]); ++i)  // '#'
        if (nameMatches(name.substr(i), pattern.substr(1))) return true;
    return false;
}

void SceneFile::build(Scene& scene, std::string_view xml, const std::string& fileLabel) {
    // The file's own bytes count against the bound its families files share.
    if (xml.size() > static_cast<size_t>(Builder::kMaxBytes))
        throw SceneFileError(fileLabel, 0, "the file comes to more than " + std::to_string(Builder::kMaxBytes) + " bytes");
    Registry& reg = registry();
    Source src(fileLabel, xml);
    const Node& root = parse(src, "scene");
    if (root.attributeCount)
        src.fail(src.lineOf(root), "unknown attribute '" + std::string(src.attributes(root).front().name) + "' on <scene>");

    AwakeBatch batch;
    const std::vector<std::shared_ptr<Element>> before = scene.roots();
    Builder b(scene, src, reg, xml.size());
    try {
        b.children(root, nullptr);
    } catch (...) {
        // Moving the new roots under a throwaway element takes them out of the scene; they die with it,
        // before the batch ends, so none of their hooks ever run.
        Scene discard("", "", -1);
        Element& bin = discard.createRoot("");
        const auto now = scene.roots();
        for (auto r = now.rbegin(); r != now.rend(); ++r)
            if (std::find(before.begin(), before.end(), *r) == before.end()) (*r)->setParent(&bin);
        throw;
    }
    for (Element* e : b.survivors) e->markSurvive();
}

void SceneFile::buildFile(Scene& scene, const fs::path& file) {
    // Not read whole when it is already too large to build.
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    if (!ec && size > static_cast<uintmax_t>(Builder::kMaxBytes))
        throw SceneFileError(file.string(), 0, "the file comes to more than " + std::to_string(Builder::kMaxBytes) + " bytes");
    auto text = readFile(file);
    if (!text) throw SceneFileError(file.string(), 0, "cannot read the scene file");
    build(scene, *text, file.string());
}

fs::path SceneFile::fileOf(const std::string& scenePath) {
    return Paths::assetsFolder() / "scenes" / (scenePath + ".xml");
}

std::vector<SceneEntry> SceneFile::readBuildList(const fs::path& file) {
    std::error_code ec;
    if (fs::status(file, ec).type() == fs::file_type::not_found) return {};
    const std::string label = file.string();
    auto text = readFile(file);
    if (!text) throw SceneFileError(label, 0, "cannot read the build list");
    Source src(label, *text);
    const Node& root = parse(src, "build");

    std::vector<SceneEntry> out;
    std::map<std::string, int> names, paths;  // to the line first giving them
    for (const Node& n : src.children(root)) {
        if (n.kind != Node::Element) continue;
        const int line = src.lineOf(n);
        if (n.name != "scene") src.fail(line, "unknown tag '" + std::string(n.name) + "'");
        SceneEntry e;
        for (const XmlAttribute& a : src.attributes(n)) {
            const std::string key(a.name);
            if (key == "name") e.name = a.value;
            else if (key == "path") e.path = a.value;
            else src.fail(line, "unknown attribute '" + key + "' on <scene>");
        }
        if (e.path.empty()) src.fail(line, "<scene> without a path");
        if (e.name.empty()) e.name = e.path.substr(e.path.rfind('/') + 1);
        if (auto it = names.find(e.name); it != names.end())
            src.fail(line, "scene name '" + e.name + "' listed twice (first at line " + std::to_string(it->second) + ")");
        if (auto it = paths.find(e.path); it != paths.end())
            src.fail(line, "scene path '" + e.path + "' listed twice (first at line " + std::to_string(it->second) + ")");
        names.emplace(e.name, line);
        paths.emplace(e.path, line);
        e.number = static_cast<int>(out.size());
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace platform
