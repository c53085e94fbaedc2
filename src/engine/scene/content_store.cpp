#include "engine/scene/content_store.h"

#include <fstream>
#include <sstream>

namespace zd {

ContentStore::ContentStore(std::filesystem::path root) : root_(std::move(root)) {}

bool ContentStore::safe_name(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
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
    if (!safe_name(name)) return false;
    if (overlay_.find(name) != overlay_.end()) return true;
    std::error_code ec;
    return std::filesystem::is_regular_file(root_ / std::string(name), ec);
}

void ContentStore::put(std::string name, std::string text) {
    cache_.erase(name);
    overlay_[std::move(name)] = std::move(text);
}

DocumentPtr ContentStore::document(std::string_view name, std::string& error) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    if (!safe_name(name)) {
        error = "'" + std::string(name) + "' is not a path inside the content folder";
        return nullptr;
    }
    std::string text;
    if (auto it = overlay_.find(name); it != overlay_.end()) {
        text = it->second;
    } else {
        std::ifstream in(root_ / std::string(name), std::ios::binary);
        if (!in) {
            error = "file not found";
            return nullptr;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    auto doc = std::make_shared<Document>();
    doc->name = std::string(name);
    try {
        doc->value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("malformed JSON: ") + e.what();
        return nullptr;
    }
    ++parses_;
    cache_.emplace(doc->name, doc);
    return doc;
}

}  // namespace zd
