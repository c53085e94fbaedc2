/*
 * Finds the line and column of one value of a parsed JSON document by scanning its text and
 * descending the tree in step until the wanted node's address comes up. position_in_text starts a
 * Walker at the root, and value, object and array call each other while sharing one cursor, which
 * stops on the first character of the target. Only then are the characters before the cursor
 * counted into lines and columns.
 */
#include "engine/scene/json_position.h"

#include <string>

namespace zd {

namespace {

using nlohmann::json;

// Walks text and the tree it was parsed into side by side: every key read in
// the text names the tree's child, so objects need not keep the file's order.
class Walker {
  public:
    Walker(std::string_view text, const json* at) : t_(text), at_(at) {}

    // True means the target is here and the cursor stays on it, ending the whole walk. False means
    // the value was stepped over, or that the text could not be followed, which broken_ tells
    // apart.
    bool value(const json* node) {
        space();
        // Tested after the blanks are skipped, so the offset is that of the value itself. A null
        // node cannot match, since position_in_text turns a null target away first.
        if (node == at_) return true;
        if (p_ >= t_.size()) return fail();
        const char c = t_[p_];
        if (c == '{') return object(node);
        if (c == '[') return array(node);
        if (c == '"') {
            std::string ignored;
            if (!string(ignored)) return fail();
            return false;
        }
        while (p_ < t_.size() && t_[p_] != ',' && t_[p_] != '}' && t_[p_] != ']' &&
               !is_space(t_[p_]))
            ++p_;
        return false;
    }
    std::size_t offset() const { return p_; }
    bool broken() const { return broken_; }

  private:
    bool object(const json* node) {
        ++p_;
        for (;;) {
            space();
            if (p_ >= t_.size()) return fail();
            if (t_[p_] == '}') {
                ++p_;
                return false;
            }
            if (t_[p_] == ',') {
                ++p_;
                continue;
            }
            std::string key;
            if (!string(key)) return fail();
            space();
            if (p_ >= t_.size() || t_[p_] != ':') return fail();
            ++p_;
            // Stays null when the tree has no such key; the value is still walked, because the
            // cursor has to get past it.
            const json* child = nullptr;
            if (node && node->is_object())
                if (auto it = node->find(key); it != node->end()) child = &*it;
            if (value(child)) return true;
            if (broken_) return false;
        }
    }
    bool array(const json* node) {
        ++p_;
        std::size_t i = 0;
        for (;;) {
            space();
            if (p_ >= t_.size()) return fail();
            if (t_[p_] == ']') {
                ++p_;
                return false;
            }
            if (t_[p_] == ',') {
                ++p_;
                continue;
            }
            const json* child =
                node && node->is_array() && i < node->size() ? &(*node)[i] : nullptr;
            ++i;
            if (value(child)) return true;
            if (broken_) return false;
        }
    }
    // Keys are compared as written; content keys carry no escapes but a
    // quote or backslash escape is still stepped over.
    bool string(std::string& out) {
        if (p_ >= t_.size() || t_[p_] != '"') return false;
        for (++p_; p_ < t_.size(); ++p_) {
            if (t_[p_] == '\\') {
                if (++p_ < t_.size()) out += t_[p_];
                continue;
            }
            if (t_[p_] == '"') {
                ++p_;
                return true;
            }
            out += t_[p_];
        }
        return false;
    }
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void space() {
        while (p_ < t_.size() && is_space(t_[p_])) ++p_;
    }
    bool fail() {
        broken_ = true;
        return false;
    }

    std::string_view t_;
    const json* at_;
    std::size_t p_ = 0;
    bool broken_ = false;
};

}  // namespace

TextPosition position_in_text(std::string_view text, const json& root, const json* at) {
    if (!at) return {};
    Walker w(text, at);
    if (!w.value(&root)) return {};
    TextPosition pos{1, 1};
    for (std::size_t i = 0; i < w.offset(); ++i) {
        if (text[i] == '\n') {
            ++pos.line;
            pos.column = 1;
        } else {
            ++pos.column;
        }
    }
    return pos;
}

}  // namespace zd
