#include "engine/scene/content_store.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zd {

namespace {

struct StrictJsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Content is written by hand: a key given twice in one object, or an array
// longer than any content needs, is a mistake to report with where it is,
// not to settle silently (keeping the last) or to load at any cost.
nlohmann::json parse_strict(const std::string& text) {
    struct Frame {
        bool object;
        std::size_t count = 0;  // elements so far, in an array
        std::set<std::string> keys;
        std::string key;  // the latest, in an object
    };
    std::vector<Frame> stack;
    auto where = [&stack] {
        std::string path;
        for (std::size_t i = 0; i + 1 < stack.size(); ++i)
            path += "/" + (stack[i].object ? stack[i].key : std::to_string(stack[i].count - 1));
        return path.empty() ? std::string("/") : path;
    };
    auto count_element = [&] {
        if (stack.empty() || stack.back().object) return;
        if (++stack.back().count > kMaxJsonArrayElements)
            throw StrictJsonError("at " + where() + ": an array of more than " +
                                  std::to_string(kMaxJsonArrayElements) + " elements");
    };
    using Event = nlohmann::json::parse_event_t;
    return nlohmann::json::parse(text, [&](int, Event event, nlohmann::json& parsed) {
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                count_element();
                stack.push_back({event == Event::object_start});
                break;
            case Event::key: {
                std::string key = parsed.get<std::string>();
                if (!stack.back().keys.insert(key).second)
                    throw StrictJsonError("at " + where() + ": the key \"" + key + "\" is given twice");
                stack.back().key = std::move(key);
                break;
            }
            case Event::value:
                count_element();
                break;
            case Event::object_end:
            case Event::array_end:
                stack.pop_back();
                break;
        }
        return true;
    });
}

}  // namespace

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
        doc->value = parse_strict(text);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("malformed JSON: ") + e.what();
        return nullptr;
    } catch (const StrictJsonError& e) {
        error = e.what();
        return nullptr;
    }
    ++parses_;
    cache_.emplace(doc->name, doc);
    return doc;
}

}  // namespace zd
