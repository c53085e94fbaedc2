#include "engine/scene/content_error.h"

namespace zd {

std::string ContentError::text() const {
    std::string out;
    auto part = [&out](const std::string& s) {
        if (s.empty()) return;
        out += s;
        out += ": ";
    };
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

std::string join_errors(const ContentErrors& errors) {
    std::string out;
    for (auto& e : errors) {
        if (!out.empty()) out += '\n';
        out += e.text();
    }
    return out;
}

}  // namespace zd
