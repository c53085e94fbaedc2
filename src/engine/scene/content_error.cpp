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
    return out + message;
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
