/*
 * Turns content names into parsed JSON documents and keeps each one for later calls. A request
 * goes to the cache, then the name check, then the in-memory overlay or the disk, and the text
 * goes on to parse_strict. That tries QuickReader first, which answers only yes or no; on no,
 * nlohmann's parser drives StrictBuilder over the same text, which builds the document or throws
 * the reason. QuickReader must not accept what StrictBuilder refuses, since its yes is final.
 */
#include "engine/scene/content_store.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/compat/charconv.h"
#include "engine/io/read_file.h"

namespace zd {

namespace {

// Thrown for text that is valid JSON but breaks the content's own rules. It is kept apart from
// nlohmann's exceptions so that document() can report it without calling the JSON malformed.
struct StrictJsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Content is written by hand: a key given twice in one object, or an array
// longer than any content needs, is a mistake to report with where it is,
// not to settle silently (keeping the last) or to load at any cost.
//
// Builds the document straight from the parser's events, as nlohmann's own
// DOM parser does; a key is looked up in the object being filled to find one
// given twice.
class StrictBuilder {
public:
    using json = nlohmann::json;

    explicit StrictBuilder(json& root) : root_(root) {}

    bool null() { return value(nullptr); }
    bool boolean(bool b) { return value(b); }
    bool number_integer(json::number_integer_t n) { return value(n); }
    bool number_unsigned(json::number_unsigned_t n) { return value(n); }
    bool number_float(json::number_float_t n, const json::string_t&) { return value(n); }
    bool string(json::string_t& s) { return value(std::move(s)); }
    bool binary(json::binary_t& b) { return value(json::binary(std::move(b))); }

    // place() runs before the push, so the new container is stored in its parent first and the
    // frame points at it there. That pointer stays good while the frame is open: a parent array
    // gets no further element until the child closes, and map nodes do not move.
    bool start_object(std::size_t) {
        stack_.push_back({place(json::value_t::object), true});
        return true;
    }
    bool key(json::string_t& k) {
        Frame& f = stack_.back();
        auto& members = *f.value->get_ptr<json::object_t*>();
        // The member is created as null at once and filled by the value event that follows,
        // through member_. Every later member starts with its own key event, so a member_ left
        // over from a nested object is not written to again.
        auto [it, fresh] = members.try_emplace(std::move(k));
        if (!fresh) throw StrictJsonError("at " + where() + ": the key \"" + it->first + "\" is given twice");
        f.key = &it->first;
        member_ = &it->second;
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        stack_.push_back({place(json::value_t::array), false});
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        // Being a template, this throws the parser's exception with its own type, which document()
        // catches as nlohmann's base class.
        throw ex;
    }

private:
    struct Frame {
        json* value;
        bool object;
        std::size_t count = 0;              // elements so far, in an array
        const std::string* key = nullptr;  // the latest, in an object
    };

    // The path to the innermost open container, whose own key or index is left out. With a
    // repeated key inside the third element of "items", the frames are root, array and object, and
    // the result is "/items/2"; count has already been raised for that element, hence the - 1.
    std::string where() const {
        std::string path;
        for (std::size_t i = 0; i + 1 < stack_.size(); ++i)
            path += "/" + (stack_[i].object ? *stack_[i].key : std::to_string(stack_[i].count - 1));
        return path.empty() ? std::string("/") : path;
    }

    // Where the next value goes: the root, the end of an array, or the member
    // of the latest key.
    template <class V>
    json* place(V&& v) {
        if (stack_.empty()) {
            root_ = json(std::forward<V>(v));
            return &root_;
        }
        Frame& f = stack_.back();
        if (f.object) {
            *member_ = json(std::forward<V>(v));
            return member_;
        }
        // Counted before the test, so 100000 elements pass and the next one throws. The array is
        // still the innermost frame here, so where() names the array itself.
        if (++f.count > kMaxJsonArrayElements)
            throw StrictJsonError("at " + where() + ": an array of more than " + std::to_string(kMaxJsonArrayElements) +
                                  " elements");
        auto& elements = *f.value->get_ptr<json::array_t*>();
        elements.emplace_back(std::forward<V>(v));
        return &elements.back();
    }

    template <class V>
    bool value(V&& v) {
        place(std::forward<V>(v));
        return true;
    }

    json& root_;
    json* member_ = nullptr;
    std::vector<Frame> stack_;
};

// The quick way through a well-formed file: one pass over the text straight
// into the document. It reads exactly what nlohmann's parser reads into the
// same values (numbers correctly rounded, as its strtod does), and gives
// up on anything else, a mistake or merely something unusual (a byte-order
// mark, very deep nesting): then StrictBuilder reads the file again and says
// what is wrong.
class QuickReader {
public:
    using json = nlohmann::json;

    // Holds pointers into text, which must outlive the reader. After any false the position and
    // the output are left half done and are fit only to be thrown away.
    explicit QuickReader(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool read(json& out) {
        if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) return false;  // a BOM
        skip_space();
        if (!value(out, 0)) return false;
        skip_space();
        return p_ == end_;
    }

private:
    // value, object and array call each other, so this bounds the call stack: 256 nested
    // containers are read here, a 257th is left to StrictBuilder, which keeps its nesting in a
    // vector.
    static constexpr int kMaxDepth = 256;

    void skip_space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(const char* word, std::size_t n) {
        // The length is compared first so that memcmp cannot read past the end. What follows the
        // word is not checked here: in "truex" the x fails as a missing comma or bracket, or as
        // text after the root.
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    bool value(json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return object(out, depth + 1);
            case '[': return array(out, depth + 1);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                out = true;
                return literal("true", 4);
            case 'f':
                out = false;
                return literal("false", 5);
            case 'n':
                out = nullptr;
                return literal("null", 4);
            default: return number(out);
        }
    }

    bool eat(char c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    // The items of an object or array up to its closing bracket, separated by commas.
    template <class Item>
    bool items(char close, Item&& item) {
        ++p_;  // the opening bracket
        skip_space();
        if (eat(close)) return true;
        for (;;) {
            if (!item()) return false;
            skip_space();
            if (eat(close)) return true;
            if (!eat(',')) return false;
            // After a comma another item is required, so the trailing comma in [1,] fails when
            // item() meets the bracket.
            skip_space();
        }
    }

    bool object(json& out, int depth) {
        if (depth > kMaxDepth) return false;
        out = json::object();
        auto& members = *out.get_ptr<json::object_t*>();
        std::string key;
        return items('}', [&] {
            // string() appends, and the last round moved from key, so it must be emptied first.
            key.clear();
            if (p_ == end_ || *p_ != '"' || !string(key)) return false;
            skip_space();
            if (!eat(':')) return false;
            skip_space();
            auto [it, fresh] = members.try_emplace(std::move(key));
            // A repeated key only gives up here; the second reading finds it again and says where
            // it is.
            return fresh && value(it->second, depth);
        });
    }

    bool array(json& out, int depth) {
        if (depth > kMaxDepth) return false;
        out = json::array();
        auto& elements = *out.get_ptr<json::array_t*>();
        return items(']', [&] {
            if (elements.size() >= kMaxJsonArrayElements) return false;
            // The element is added as null and filled in place. The reference holds because
            // reading a nested value does not touch this vector.
            elements.emplace_back();
            return value(elements.back(), depth);
        });
    }

    bool hex4(unsigned& out) {
        if (end_ - p_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            char c = *p_++;
            unsigned d;
            if (c >= '0' && c <= '9') d = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
            else return false;
            out = out * 16 + d;
        }
        return true;
    }

    // Expects a code point up to 0x10FFFF that is not a surrogate, which string() sees to. For
    // 0xE9 the two-byte branch gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
    static void put_utf8(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | (cp >> 6));
            s += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += char(0xE0 | (cp >> 12));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xF0 | (cp >> 18));
            s += char(0x80 | ((cp >> 12) & 0x3F));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }

    // A well-formed UTF-8 sequence of more than one byte (RFC 3629), copied.
    bool utf8(std::string& s) {
        auto b = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        auto in = [](unsigned char c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
        unsigned char c = b(0);
        std::ptrdiff_t n;
        // The narrowed ranges refuse what the lead byte alone would let through: overlong forms
        // after E0 and F0, surrogates after ED, and code points above 0x10FFFF after F4.
        unsigned lo = 0x80, hi = 0xBF;  // the second byte's range
        if (in(c, 0xC2, 0xDF)) n = 2;
        else if (c == 0xE0) n = 3, lo = 0xA0;
        else if (in(c, 0xE1, 0xEC) || in(c, 0xEE, 0xEF)) n = 3;
        else if (c == 0xED) n = 3, hi = 0x9F;
        else if (c == 0xF0) n = 4, lo = 0x90;
        else if (in(c, 0xF1, 0xF3)) n = 4;
        else if (c == 0xF4) n = 4, hi = 0x8F;
        else return false;
        // The length test comes before b(1) and b(i) so that a sequence cut off by the end of the
        // text is not read past. Nothing is appended until every byte has passed.
        if (end_ - p_ < n || !in(b(1), lo, hi)) return false;
        for (std::ptrdiff_t i = 2; i < n; ++i)
            if (!in(b(i), 0x80, 0xBF)) return false;
        s.append(p_, static_cast<std::size_t>(n));
        p_ += n;
        return true;
    }

    bool string(std::string& s) {
        ++p_;  // the opening quote
        for (;;) {
            // Plain ASCII is gathered into a run and appended in one go; the loop stops at
            // whatever needs a decision: a quote, a backslash, a control byte, a byte from 0x80
            // up, or the end.
            const char* run = p_;
            while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            s.append(run, p_);
            if (p_ == end_) return false;
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!utf8(s)) return false;
                continue;
            }
            if (++p_ == end_) return false;  // a backslash
            switch (*p_++) {
                case '"': s += '"'; break;
                case '\\': s += '\\'; break;
                case '/': s += '/'; break;
                case 'b': s += '\b'; break;
                case 'f': s += '\f'; break;
                case 'n': s += '\n'; break;
                case 'r': s += '\r'; break;
                case 't': s += '\t'; break;
                case 'u': {
                    unsigned cp;
                    if (!hex4(cp)) return false;
                    // A low surrogate is valid only as the second half of a pair, so meeting one
                    // first is refused, as is a high one without its partner.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    put_utf8(s, cp);
                    break;
                }
                default: return false;
            }
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, converted as nlohmann does.
    bool number(json& out) {
        const char* start = p_;
        auto digits = [this] {
            const char* from = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            return p_ != from;
        };
        bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        // A leading zero stands alone: in "01" the number ends after 0, and the 1 left over makes
        // the caller fail.
        if (*p_ == '0') ++p_;
        else if (!digits()) return false;
        // The spelling decides the type, not the value: 100 is stored as an integer, 1e2 and 100.0
        // as floats.
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (!digits()) return false;
            integer = false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
            integer = false;
        }
        // Correctly rounded like strtod, and without copying the text out.
        if (integer) {
            // Without a minus sign the value is stored unsigned, with one signed, as nlohmann
            // does; code that compares JSON types sees the same from both readers.
            // 18446744073709551615 still fits, and one more falls through to the double below.
            if (!negative) {
                json::number_unsigned_t u;
                auto r = std::from_chars(start, p_, u);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = u;
                    return true;
                }
            } else {
                json::number_integer_t i;
                auto r = std::from_chars(start, p_, i);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = i;
                    return true;
                }
            }
            // Too big for 64 bits: a float, as nlohmann makes it.
        }
        double d;
        auto r = zd::from_chars(start, p_, d);
        // Out of range either way: the slow way makes 0 of what underflows and refuses what overflows.
        if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(d)) return false;
        out = d;
        return true;
    }

    const char* p_;
    const char* end_;
};

nlohmann::json parse_strict(const std::string& text) {
    nlohmann::json root;
    if (QuickReader(text).read(root)) return root;
    // Drops whatever QuickReader had filled in before it gave up.
    root = nullptr;
    StrictBuilder builder(root);
    // The result needs no check, because the builder's callbacks return true or throw.
    nlohmann::json::sax_parse(text, &builder);
    return root;
}

}  // namespace

ContentStore::ContentStore(std::filesystem::path root) : root_(std::move(root)) {}

bool ContentStore::safe_name(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    // The bound is <= so that a name ending in a slash gets one more round: for "scenes/" start
    // equals the size, the segment is empty and the name is refused. Only whole segments count, so
    // "a/..b" passes while "a/../b" does not.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view seg = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    for (char c : name)
        if (c == '\\' || c == '\0' || c == ':') return false;
    return true;
}

bool ContentStore::exists(std::string_view name) const {
    // Checked before the overlay as well as the disk, so this agrees with document(), which
    // refuses such a name even if put() stored it.
    if (!safe_name(name)) return false;
    if (overlay_.find(name) != overlay_.end()) return true;
    std::error_code ec;
    // The error_code form makes a file system error come back as false instead of an exception.
    return std::filesystem::is_regular_file(root_ / std::string(name), ec);
}

void ContentStore::put(std::string name, std::string text) {
    // Must come before name is moved from. Documents already handed out stay alive through their
    // shared pointers and keep the old content.
    cache_.erase(name);
    overlay_[std::move(name)] = std::move(text);
}

DocumentPtr ContentStore::document(std::string_view name, std::string& error) {
    // Only documents that passed the name check and parsed are cached, so a hit needs no further
    // test. Failures are not remembered: the next call tries again.
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    if (!safe_name(name)) {
        error = "'" + std::string(name) + "' is not a path inside the content folder";
        return nullptr;
    }
    std::string text;
    if (auto it = overlay_.find(name); it != overlay_.end()) {
        // Copied, not moved, because the overlay must be able to serve the file again after
        // clear_cache().
        text = it->second;
    } else {
        ReadResult file = read_regular_file(root_ / std::string(name), kMaxContentFileBytes);
        if (!file) {
            error =
                file.failure == ReadFailure::Missing ? std::string("file not found") : file.error;
            return nullptr;
        }
        text = std::move(*file.bytes);
    }
    auto doc = std::make_shared<Document>();
    doc->name = std::string(name);
    try {
        doc->value = parse_strict(text);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("malformed JSON: ") + e.what();
        return nullptr;
    } catch (const StrictJsonError& e) {
        error = e.what();
        return nullptr;
    }
    // Moved only now, since the parser was reading from text until here.
    doc->text = std::move(text);
    ++parses_;
    cache_.emplace(doc->name, doc);
    return doc;
}

}  // namespace zd
