#include "engine/scene/content_store.h"

#include <fstream>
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

    bool start_object(std::size_t) {
        stack_.push_back({place(json::value_t::object), true});
        return true;
    }
    bool key(json::string_t& k) {
        Frame& f = stack_.back();
        auto& members = *f.value->get_ptr<json::object_t*>();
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
        throw ex;
    }

private:
    struct Frame {
        json* value;
        bool object;
        std::size_t count = 0;              // elements so far, in an array
        const std::string* key = nullptr;  // the latest, in an object
    };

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

nlohmann::json parse_strict(const std::string& text) {
    nlohmann::json root;
    StrictBuilder builder(root);
    nlohmann::json::sax_parse(text, &builder);
    return root;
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
