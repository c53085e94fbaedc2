#pragma once
// Shared assets (sprites, materials, models, sounds, animators, timelines),
// each loaded once from content/<name>.json and shared by every field that
// names it. Modules plug in their kinds:
//
//   register_asset_kind("sound", [](const nlohmann::json& j, AssetContext& ctx, std::string& error)
//                                    -> std::shared_ptr<Asset> { ... });
//
// An asset file names its kind: {"kind": "sprite", ...}. A field names an
// asset by its path without ".json" ("sprites/lock"), or holds the asset
// inline as an object with a "kind".
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/scene/content_store.h"

namespace zd {

class AssetDatabase;

// What a parser gets besides its JSON: where the asset comes from, and the
// database for assets it depends on (a material's texture sprite).
struct AssetContext {
    AssetDatabase& db;
    std::string name;  // "sprites/lock", or "<file>#<where>" for an inline asset
    std::string kind;

    // A dependency of the given kind; nullptr with error set.
    std::shared_ptr<Asset> load(std::string_view kind, const nlohmann::json& ref, std::string& error);
    template <class T>
    std::shared_ptr<T> load(const nlohmann::json& ref, std::string& error) {
        return std::static_pointer_cast<T>(load(T::kKind, ref, error));
    }
};

// Returns the asset, or nullptr with error set. Never throws.
using AssetParser = std::function<std::shared_ptr<Asset>(const nlohmann::json&, AssetContext&, std::string& error)>;

// Kinds are global, like class registration; registering a kind again replaces it.
void register_asset_kind(std::string kind, AssetParser parser);
const AssetParser* find_asset_kind(std::string_view kind);
std::vector<std::string> asset_kinds();

class AssetDatabase {
public:
    explicit AssetDatabase(ContentStore& store) : store_(store) {}

    ContentStore& store() { return store_; }

    // The asset of this kind named by ref (a name string or an inline object);
    // nullptr with error set. where names the inline asset's place for messages.
    std::shared_ptr<Asset> load(std::string_view kind, const nlohmann::json& ref, std::string& error,
                                std::string_view where = {});
    // By name only ("sprites/lock"). An empty kind accepts whatever the file says.
    std::shared_ptr<Asset> load_named(std::string_view kind, std::string_view name, std::string& error);

    template <class T>
    std::shared_ptr<T> get(std::string_view name, std::string& error) {
        return std::static_pointer_cast<T>(load_named(T::kKind, name, error));
    }

    std::size_t loaded_count() const { return cache_.size(); }
    void clear() { cache_.clear(); }

private:
    std::shared_ptr<Asset> parse(std::string_view kind, const nlohmann::json& j, std::string name, std::string& error);

    struct Entry {
        std::string kind;
        std::shared_ptr<Asset> asset;
    };
    ContentStore& store_;
    std::map<std::string, Entry, std::less<>> cache_;
    std::set<std::string, std::less<>> loading_;  // guards against assets that need themselves
};

}  // namespace zd
