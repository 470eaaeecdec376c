#include "platform/SceneFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <pugixml.hpp>
#include <sstream>
#include <unordered_map>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/StrictXml.h"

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

template <class T>
bool parseWhole(std::string_view s, T& out) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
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
    std::vector<std::pair<std::string, long long>> list;  // inner loops last, so they shadow
    const long long* find(std::string_view n) const {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->first == n) return &it->second;
        return nullptr;
    }
};

struct ExprError {
    std::string why;
};

class Expr {
public:
    // Each '(' and sign recurses; a hostile file must not reach the end of the stack.
    static constexpr int kMaxDepth = 100;

    Expr(std::string_view s, const Vars& vars) : s_(s), vars_(vars) {}
    long long eval() {
        long long v = comparison();
        skip();
        if (i_ != s_.size()) throw ExprError{"unexpected '" + std::string(s_.substr(i_)) + "'"};
        return v;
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
    long long comparison() {
        long long l = additive();
        for (;;) {
            if (const char c = peek(); c != '=' && c != '!' && c != '<' && c != '>') return l;
            if (eat("==")) l = l == additive();
            else if (eat("!=")) l = l != additive();
            else if (eat("<=")) l = l <= additive();
            else if (eat(">=")) l = l >= additive();
            else if (eat("<")) l = l < additive();
            else if (eat(">")) l = l > additive();
            else return l;
        }
    }
    long long additive() {
        long long l = term();
        for (;;) {
            if (const char c = peek(); c != '+' && c != '-') return l;
            bool overflow;
            if (eat("+")) overflow = __builtin_add_overflow(l, term(), &l);
            else if (eat("-")) overflow = __builtin_sub_overflow(l, term(), &l);
            else return l;
            if (overflow) throw ExprError{"number too large"};
        }
    }
    long long term() {
        long long l = unary();
        for (;;) {
            if (const char c = peek(); c != '*' && c != '/' && c != '%') return l;
            if (eat("*")) {
                if (__builtin_mul_overflow(l, unary(), &l)) throw ExprError{"number too large"};
            } else if (eat("/") || eat("%")) {
                const bool div = s_[i_ - 1] == '/';
                const long long r = unary();
                if (r == 0) throw ExprError{"division by zero"};
                if (l == LLONG_MIN && r == -1) throw ExprError{"number too large"};
                l = div ? l / r : l % r;
            } else {
                return l;
            }
        }
    }
    struct Deeper {
        explicit Deeper(int& depth) : depth_(depth) {
            if (++depth_ > kMaxDepth) throw ExprError{"nested more than " + std::to_string(kMaxDepth) + " deep"};
        }
        ~Deeper() { --depth_; }
        int& depth_;
    };
    long long unary() {
        const Deeper d(depth_);
        const char c = peek();
        if (c == '-' || c == '+') ++i_;
        if (c == '-') return -checkedNeg(unary());
        if (c == '+') return unary();
        return primary();
    }
    static long long checkedNeg(long long v) {
        if (v == LLONG_MIN) throw ExprError{"number too large"};
        return v;
    }
    long long primary() {
        if (peek() == '(') {
            ++i_;
            long long v = comparison();
            if (!eat(")")) throw ExprError{"missing ')'"};
            return v;
        }
        const size_t start = i_;
        if (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
            long long v = 0;
            auto [p, ec] = std::from_chars(s_.data() + start, s_.data() + i_, v);
            if (ec != std::errc()) throw ExprError{"number too large"};
            return v;
        }
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
        if (i_ == start) throw ExprError{i_ < s_.size() ? "unexpected '" + std::string(s_.substr(i_)) + "'" : "missing value"};
        const std::string_view name = s_.substr(start, i_ - start);
        const long long* v = vars_.find(name);
        if (!v) throw ExprError{"unknown variable '" + std::string(name) + "'"};
        return *v;
    }

    std::string_view s_;
    const Vars& vars_;
    size_t i_ = 0;
    int depth_ = 0;
};

// ---------------------------------------------------------------- building

struct Source {
    const std::string& label;
    std::vector<size_t> lineStarts;  // offsets where each line begins

    Source(const std::string& l, std::string_view text) : label(l) {
        lineStarts.push_back(0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') lineStarts.push_back(i + 1);
    }
    int lineAt(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), static_cast<size_t>(offset));
        return static_cast<int>(it - lineStarts.begin());
    }
    int lineOf(const pugi::xml_node& n) const { return lineAt(n.offset_debug()); }
    [[noreturn]] void fail(int line, const std::string& message) const { throw SceneFileError(label, line, message); }
};

// The value as a format after the expression asks: "0" and a width pads with zeros, a closing
// "x" or "X" writes hex. Empty when the format is not one of those.
std::optional<std::string> formatValue(long long v, std::string_view fmt) {
    const bool hex = !fmt.empty() && (fmt.back() == 'x' || fmt.back() == 'X');
    const bool upper = hex && fmt.back() == 'X';
    if (hex) fmt.remove_suffix(1);
    int width = 0;
    if (!fmt.empty()) {
        const std::string_view w = fmt.substr(1);
        const bool digits = !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (fmt.front() != '0' || !digits || !parseWhole(w, width) || width < 1 || width > 20) return std::nullopt;
    } else if (!hex) {
        return std::nullopt;
    }
    if (hex && v < 0) return std::nullopt;
    std::string out;
    if (hex) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(v), 16);
        out.assign(buf, end);
        if (upper)
            for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
        // The magnitude, the smallest number's too.
        out = std::to_string(v < 0 ? -(v + 1) + 1ULL : static_cast<unsigned long long>(v));
    }
    if (static_cast<int>(out.size()) < width) out.insert(0, width - out.size(), '0');
    return (v < 0 ? "-" : "") + out;
}

// "{expr}" and "{expr:format}" parts replaced by their values; the rest copied as is.
std::string substitute(std::string_view value, const Vars& vars, const Source& src, int line) {
    if (value.find('{') == std::string_view::npos) return std::string(value);  // most values
    std::string out;
    for (size_t i = 0; i < value.size();) {
        if (value[i] != '{') {
            const size_t open = std::min(value.find('{', i), value.size());
            out.append(value, i, open - i);
            i = open;
            continue;
        }
        const size_t close = value.find('}', i);
        if (close == std::string_view::npos) src.fail(line, "unclosed '{' in '" + std::string(value) + "'");
        const std::string_view inner = value.substr(i + 1, close - i - 1);
        const size_t colon = inner.find(':');
        const std::string_view expr = inner.substr(0, colon);
        long long v = 0;
        try {
            v = Expr(expr, vars).eval();
        } catch (const ExprError& e) {
            src.fail(line, "bad expression '{" + std::string(inner) + "}': " + e.why);
        }
        if (colon == std::string_view::npos) {
            out += std::to_string(v);
        } else if (auto f = formatValue(v, inner.substr(colon + 1))) {
            out += *f;
        } else {
            src.fail(line, "bad format in '{" + std::string(inner) + "}' for the value " + std::to_string(v) +
                               " (:02 pads to two digits, :X or :02X writes a number of 0 or more in hex)");
        }
        i = close + 1;
    }
    return out;
}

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

    ElementAttrs(const Source& src, int line) : src_(src), line_(line) {}

    std::optional<std::string> get(std::string_view key) override {
        const std::string* v = find(key);
        return v ? std::optional<std::string>(*v) : std::nullopt;
    }
    const std::string* find(std::string_view key) override {
        for (auto& a : own_)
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
    [[noreturn]] void fail(const std::string& message) const override { src_.fail(line_, message); }

    void addOwn(std::string_view key, std::string value) {
        for (auto& a : own_)
            if (a.key == key) fail("attribute '" + std::string(key) + "' given twice");
        own_.push_back({key, std::move(value)});
    }
    void reserve(size_t n) { own_.reserve(n); }
    // Searched in this order after the element's own attributes.
    void addDefaults(const ElementDefaults& d) { defaults_.push_back(&d); }
    void setName(std::string n) { name_ = std::move(n); }
    // Present in the file or the defaults, without counting as read.
    bool present(std::string_view key) const {
        for (auto& a : own_)
            if (sameText(a.key, key)) return true;
        for (auto* d : defaults_)
            for (auto& kv : d->attributes)
                if (sameText(kv.first, key)) return true;
        return false;
    }
    void checkAllRead() const {
        for (auto& a : own_)
            if (!a.used) fail("unknown attribute '" + std::string(a.key) + "' on " + name_);
    }

private:
    const Source& src_;
    int line_;
    std::string name_;
    std::vector<Own> own_;
    std::vector<const ElementDefaults*> defaults_;
};

pugi::xml_node parse(pugi::xml_document& doc, std::string_view xml, const Source& src, const char* rootTag);

class Builder {
public:
    static constexpr long long kMaxRepeats = 100000;  // a typo in 'to' must not hang the load
    // What a whole file may ask for: the reader recurses per level, and loops multiply.
    static constexpr int kMaxElementDepth = 256;
    static constexpr int kMaxLoopDepth = 32;
    static constexpr long long kMaxElements = 100000;
    static constexpr long long kMaxRounds = 1000000;

    Builder(Scene& scene, const Source& src, Registry& reg) : scene_(scene), src_(&src), reg_(reg) {}

    void children(const pugi::xml_node& node, Element* parent) {
        for (pugi::xml_node n : node.children()) {
            switch (n.type()) {
                case pugi::node_element: {
                    const std::string_view tag = n.name();
                    if (tag == "for") loop(n, parent);
                    else if (tag == "family") define(n, parent);
                    else if (tag == "families") include(n, parent);
                    else if (auto f = families_.find(tag); f != families_.end()) use(n, f->second, parent);
                    else element(n, parent);
                    break;
                }
                case pugi::node_pcdata:
                case pugi::node_cdata:
                    if (!trim(n.value()).empty())
                        src_->fail(src_->lineOf(n), "unexpected text '" + std::string(trim(n.value())) + "'");
                    break;
                default:
                    break;  // comments and processing instructions
            }
        }
    }

    std::vector<Element*> survivors;

private:
    void loop(const pugi::xml_node& n, Element* parent) {
        const int line = src_->lineOf(n);
        std::string var;
        std::optional<long long> from, to;
        for (pugi::xml_attribute a : n.attributes()) {
            const std::string key = a.name();
            const std::string value = substitute(a.value(), vars_, *src_, line);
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
        pugi::xml_node node;
        const Source* src;  // the file it was defined in
        std::vector<std::pair<std::string, std::optional<long long>>> params;  // name, default
    };

    void define(const pugi::xml_node& n, Element* parent) {
        const int line = src_->lineOf(n);
        if (parent || !vars_.list.empty() || !expanding_.empty())
            src_->fail(line, "<family> stands only directly in <scene>");
        Family f{n, src_, {}};
        std::string tag;
        for (pugi::xml_attribute a : n.attributes()) {
            const std::string key = a.name(), value = a.value();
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
    void use(const pugi::xml_node& n, const Family& f, Element* parent) {
        const int line = src_->lineOf(n);
        const std::string tag = n.name();
        Vars params;
        params.list.reserve(f.params.size());
        for (pugi::xml_attribute a : n.attributes()) {
            const std::string key = a.name();
            auto p = std::find_if(f.params.begin(), f.params.end(), [&](auto& kv) { return kv.first == key; });
            if (p == f.params.end()) src_->fail(line, "unknown attribute '" + key + "' on <" + tag + ">");
            const std::string value = substitute(a.value(), vars_, *src_, line);
            int v = 0;
            if (!parseWhole(value, v)) src_->fail(line, "bad integer '" + value + "' for '" + key + "' of <" + tag + ">");
            params.list.emplace_back(key, v);
        }
        for (auto& [key, def] : f.params)
            if (!params.find(key)) {
                if (!def) src_->fail(line, "<" + tag + "> needs '" + key + "'");
                params.list.emplace_back(key, *def);
            }
        if (std::find(expanding_.begin(), expanding_.end(), tag) != expanding_.end())
            src_->fail(line, "<" + tag + "> uses itself");
        // A family nests and repeats like a loop: it counts against the same bounds.
        if (loopDepth_ == kMaxLoopDepth)
            src_->fail(line, "<" + tag + "> nested more than " + std::to_string(kMaxLoopDepth) + " deep among loops and families");
        if (++rounds_ > kMaxRounds)
            src_->fail(line, "<" + tag + ">: loops and families of this file run more than " + std::to_string(kMaxRounds) + " rounds");
        const Level level(loopDepth_);

        std::swap(vars_, params);
        expanding_.push_back(tag);
        const Source* user = src_;
        src_ = f.src;
        try {
            children(f.node, parent);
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
    void include(const pugi::xml_node& n, Element* parent) {
        const int line = src_->lineOf(n);
        if (parent || !vars_.list.empty() || !expanding_.empty())
            src_->fail(line, "<families> stands only directly in <scene>");
        std::string path;
        for (pugi::xml_attribute a : n.attributes()) {
            if (std::strcmp(a.name(), "file") != 0) src_->fail(line, "unknown attribute '" + std::string(a.name()) + "' on <families>");
            path = a.value();
        }
        if (path.empty()) src_->fail(line, "<families> needs a 'file'");
        if (n.first_child()) src_->fail(line, "<families> holds nothing");
        const fs::path file = SceneFile::fileOf(path);
        auto text = readFile(file);
        if (!text) src_->fail(line, "cannot read the families file " + file.string());
        auto& inc = *included_.emplace_back(std::make_unique<Included>(file.string(), std::move(*text)));
        pugi::xml_node root = parse(inc.doc, inc.text, inc.src, "families");
        const Source* user = src_;
        src_ = &inc.src;
        for (pugi::xml_node f : root.children()) {
            if (f.type() != pugi::node_element) continue;
            if (std::strcmp(f.name(), "family") != 0)
                src_->fail(src_->lineOf(f), "a families file holds only <family>, not <" + std::string(f.name()) + ">");
            define(f, nullptr);
        }
        src_ = user;
    }

    struct Included {
        std::string label, text;
        Source src;
        pugi::xml_document doc;
        Included(std::string l, std::string t) : label(std::move(l)), text(std::move(t)), src(label, text) {}
    };

    struct Level {
        explicit Level(int& depth) : depth_(++depth) {}
        ~Level() { --depth_; }
        int& depth_;
    };

    void element(const pugi::xml_node& n, Element* parent) {
        const int line = src_->lineOf(n);
        if (elementDepth_ == kMaxElementDepth)
            src_->fail(line, "elements nested more than " + std::to_string(kMaxElementDepth) + " deep");
        if (++elements_ > kMaxElements) src_->fail(line, "the file makes more than " + std::to_string(kMaxElements) + " elements");
        const Level level(elementDepth_);
        auto tag = reg_.tags.find(std::string_view(n.name()));
        if (tag == reg_.tags.end()) src_->fail(line, "unknown tag '" + std::string(n.name()) + "'");

        ElementAttrs attrs(*src_, line);
        size_t given = 0;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) ++given;
        attrs.reserve(given);
        for (pugi::xml_attribute a : n.attributes()) attrs.addOwn(a.name(), substitute(a.value(), vars_, *src_, line));
        attrs.setName(attrs.str("name"));
        const std::string& name = attrs.elementName();
        if (name.empty()) src_->fail(line, "<" + std::string(n.name()) + "> without a name");

        // Types in the order they apply: tag, every role whose pattern the name matches, then the file's list.
        // Views of the registry's names and of the file's list, which both outlive this call.
        std::vector<std::string_view> types;
        types.reserve(8);
        auto listed = [&](std::string_view t) {
            return std::any_of(types.begin(), types.end(), [&](std::string_view u) { return sameText(u, t); });
        };
        auto add = [&](std::string_view t) {
            if (!listed(t)) types.push_back(t);
        };
        std::vector<const ElementDefaults*> roles;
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

        std::vector<const ComponentFactory*> factories;
        factories.reserve(types.size());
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

    Scene& scene_;
    const Source* src_;  // the file being read: the scene's, or a families file while its family is built
    Registry& reg_;
    Vars vars_;
    std::vector<std::unique_ptr<Included>> included_;  // kept while their families may be used
    std::map<std::string, Family, std::less<>> families_;
    std::vector<std::string> expanding_;  // the families being built, outermost first
    int elementDepth_ = 0;
    int loopDepth_ = 0;
    long long elements_ = 0;
    long long rounds_ = 0;
};

pugi::xml_node parse(pugi::xml_document& doc, std::string_view xml, const Source& src, const char* rootTag) {
    const StrictXmlResult result = parseStrictly(doc, xml);
    if (!result) src.fail(src.lineAt(result.offset), result.description);
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), rootTag) != 0)
        src.fail(src.lineOf(root), "the root element must be <" + std::string(rootTag) + ">");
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
    Registry& reg = registry();
    const Source src(fileLabel, xml);
    pugi::xml_document doc;
    pugi::xml_node root = parse(doc, xml, src, "scene");
    if (root.first_attribute()) src.fail(src.lineOf(root), "unknown attribute '" + std::string(root.first_attribute().name()) + "' on <scene>");

    AwakeBatch batch;
    const std::vector<std::shared_ptr<Element>> before = scene.roots();
    Builder b(scene, src, reg);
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
    const Source src(label, *text);
    pugi::xml_document doc;
    pugi::xml_node root = parse(doc, *text, src, "build");

    std::vector<SceneEntry> out;
    std::map<std::string, int> names, paths;  // to the line first giving them
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        const int line = src.lineOf(n);
        if (std::strcmp(n.name(), "scene") != 0) src.fail(line, "unknown tag '" + std::string(n.name()) + "'");
        SceneEntry e;
        for (pugi::xml_attribute a : n.attributes()) {
            const std::string key = a.name();
            if (key == "name") e.name = a.value();
            else if (key == "path") e.path = a.value();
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
