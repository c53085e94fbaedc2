#pragma once
// Reads and parses the JSON files of the content folder, once each: a scene
// that is loaded again, or a prefab used a hundred times, is parsed one time.
// Names are paths relative to the folder ("scenes/Main_Menu.json") and may
// not leave it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zd {

// The most elements one JSON array of the content may hold; a longer one is an
// error, like a key given twice in one object.
constexpr std::size_t kMaxJsonArrayElements = 100000;

// One parsed file. Loaders keep pointers into value while they hold the document.
struct Document {
    std::string name;  // relative path, used in every error about this file
    nlohmann::json value;
    std::string text;  // what value was parsed from, for the line of an error
};
using DocumentPtr = std::shared_ptr<const Document>;

class ContentStore {
public:
    // The biggest scene is a few hundred kilobytes.
    static constexpr std::uint64_t kMaxContentFileBytes = 32ull << 20;

    explicit ContentStore(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // The parsed file, or nullptr with error set (missing, unreadable, malformed).
    DocumentPtr document(std::string_view name, std::string& error);
    bool exists(std::string_view name) const;

    // An in-memory file that shadows the folder (tests, fuzzing). Drops a cached parse.
    void put(std::string name, std::string text);
    // Forget every parse (content changed on disk).
    void clear_cache() { cache_.clear(); }
    std::size_t parse_count() const { return parses_; }

    // A relative path of plain segments: no "..", no leading '/', no '\\'.
    static bool safe_name(std::string_view name);

private:
    std::filesystem::path root_;
    std::map<std::string, DocumentPtr, std::less<>> cache_;
    std::map<std::string, std::string, std::less<>> overlay_;
    std::size_t parses_ = 0;
};

}  // namespace zd
