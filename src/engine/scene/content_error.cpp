/*
 * Formats content errors for people and folds repeats of one fault together. text() builds one
 * escaped line, which join_errors stacks and one_per_fault uses as the identity of errors that
 * have no line number.
 */
#include "engine/scene/content_error.h"

#include <map>

namespace zd {

std::string ContentError::text() const {
    std::string out;
    auto part = [&out](const std::string& s) {
        if (s.empty()) return;
        out += s;
        out += ": ";
    };
    if (line > 0 && !file.empty())
        part(file + ":" + std::to_string(line) + ":" + std::to_string(column));
    else
        part(file);
    part(object);
    if (!component.empty() || !field.empty()) {
        std::string where = component;
        if (!field.empty()) where += (where.empty() ? "" : ".") + field;
        part(where);
    }
    out += message;
    // Names come from the content: a control character in one must not reach
    // a terminal or a log as itself (a forged line, an escape sequence).
    std::string safe;
    // The unsigned type keeps hex[c >> 4] in range and lets UTF-8 bytes from 0x80 up pass
    // unchanged; a newline comes out as \x0a.
    for (unsigned char c : out) {
        if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            safe += "\\x";
            safe += hex[c >> 4];
            safe += hex[c & 15];
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

ContentErrors one_per_fault(const ContentErrors& errors) {
    ContentErrors out;
    std::vector<int> more;
    std::map<std::string, std::size_t> seen;
    for (const ContentError& e : errors) {
        // The object is left out of the key when the line is known, so instances of one prefab
        // meet in one entry. more runs parallel to out, and seen holds indexes into both.
        std::string key = e.line > 0 ? e.file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + "\n" +
                                           e.component + "\n" + e.field + "\n" + e.message
                                     : e.text();
        auto [it, fresh] = seen.emplace(std::move(key), out.size());
        if (fresh) {
            out.push_back(e);
            more.push_back(0);
        } else if (out[it->second].object != e.object) {
            ++more[it->second];
        }
    }
    // Suffixes wait until all errors are counted: objects /A, /B, /A with one fault keep /A and
    // say 1 more object.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (more[i] > 0)
            out[i].message += " (and in " + std::to_string(more[i]) + " more object" + (more[i] == 1 ? "" : "s") +
                              " made from the same lines)";
    return out;
}

std::string join_errors(const ContentErrors& errors) {
    std::string out;
    for (auto& e : errors) {
        if (!out.empty()) out += '\n';
        out += e.text();
    }
    return out;
}

}  // namespace zd
