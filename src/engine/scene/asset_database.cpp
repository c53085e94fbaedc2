/*
 * Loads assets by name or from inline JSON and hands the JSON to the parser registered for its
 * kind. A named asset goes from the document store through its parser into the cache, so later
 * requests share one object; an inline one is parsed on each request. Parsers can load further
 * assets through AssetContext, so these calls nest, and loading_ holds the names in progress.
 */
#include "engine/scene/asset_database.h"

namespace zd {

namespace {

// A static inside the function is built on first use, so kinds can be registered even while other
// statics are still being initialised.
std::map<std::string, AssetParser, std::less<>>& kinds() {
    static std::map<std::string, AssetParser, std::less<>> k;
    return k;
}

}  // namespace

void register_asset_kind(std::string kind, AssetParser parser) { kinds()[std::move(kind)] = std::move(parser); }

// The pointer stays valid as kinds are added, since std::map does not move its entries;
// registering the same kind again replaces the parser behind it.
const AssetParser* find_asset_kind(std::string_view kind) {
    auto it = kinds().find(kind);
    return it == kinds().end() ? nullptr : &it->second;
}

std::vector<std::string> asset_kinds() {
    std::vector<std::string> out;
    for (auto& [k, p] : kinds()) out.push_back(k);
    return out;
}

std::shared_ptr<Asset> AssetContext::load(std::string_view k, const nlohmann::json& ref, std::string& error) {
    // Passes the enclosing asset's name along, so that an inline asset inside it is named after
    // it.
    return db.load(k, ref, error, name);
}

std::shared_ptr<Asset> AssetDatabase::parse(std::string_view kind, const nlohmann::json& j, std::string name,
                                            std::string& error) {
    const AssetParser* parser = find_asset_kind(kind);
    if (!parser) {
        error = "unknown asset kind '" + std::string(kind) + "'";
        return nullptr;
    }
    AssetContext ctx{*this, name, std::string(kind)};
    std::shared_ptr<Asset> a;
    try {
        a = (*parser)(j, ctx, error);
    } catch (const std::exception& e) {
        // A parser that trips over an unexpected JSON type must not take the game down.
        error = std::string("bad asset data: ") + e.what();
        a = nullptr;
    }
    if (!a) {
        if (error.empty()) error = "the " + std::string(kind) + " could not be read";
        return nullptr;
    }
    a->name = std::move(name);
    return a;
}

std::shared_ptr<Asset> AssetDatabase::load_named(std::string_view kind, std::string_view name, std::string& error) {
    if (auto it = cache_.find(name); it != cache_.end()) {
        // An empty kind accepts whatever kind the name turns out to have.
        if (!kind.empty() && it->second.kind != kind) {
            error = "'" + std::string(name) + "' is a " + it->second.kind + ", not a " + std::string(kind);
            return nullptr;
        }
        return it->second.asset;
    }
    // If a parser for A loads B and B loads A again, A is found here and the chain ends in an
    // error instead of endless recursion.
    if (loading_.count(name)) {
        error = "asset '" + std::string(name) + "' depends on itself";
        return nullptr;
    }
    std::string file = std::string(name) + ".json";
    std::string doc_error;
    DocumentPtr doc = store_.document(file, doc_error);
    if (!doc) {
        error = "missing asset '" + std::string(name) + "' (" + file + ": " + doc_error + ")";
        return nullptr;
    }
    const nlohmann::json& j = doc->value;
    if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) {
        error = file + ": an asset file needs a \"kind\" string";
        return nullptr;
    }
    std::string file_kind = j["kind"].get<std::string>();
    if (!kind.empty() && file_kind != kind) {
        error = "'" + std::string(name) + "' is a " + file_kind + ", not a " + std::string(kind);
        return nullptr;
    }
    loading_.insert(std::string(name));
    std::string parse_error;
    auto a = parse(file_kind, j, std::string(name), parse_error);
    // parse turns a std::exception into an error return, so the name is removed after such a
    // failure too. Left behind, it would make the next load report a cycle.
    loading_.erase(loading_.find(name));
    if (!a) {
        error = file + ": " + parse_error;
        return nullptr;
    }
    // Only a successful load is cached, so a name that failed is tried again on the next request.
    cache_.emplace(std::string(name), Entry{file_kind, a});
    return a;
}

std::shared_ptr<Asset> AssetDatabase::load(std::string_view kind, const nlohmann::json& ref, std::string& error,
                                           std::string_view where) {
    if (ref.is_string()) return load_named(kind, ref.get_ref<const std::string&>(), error);
    if (ref.is_object()) {
        // Inline asset: its own kind must match; it is not shared by name.
        auto k = ref.find("kind");
        // An inline object without a "kind" string takes the kind that was asked for.
        std::string inline_kind = k != ref.end() && k->is_string() ? k->get<std::string>() : std::string(kind);
        if (inline_kind != kind) {
            error = "inline asset is a " + inline_kind + ", not a " + std::string(kind);
            return nullptr;
        }
        return parse(kind, ref, where.empty() ? std::string("inline ") + std::string(kind) : std::string(where), error);
    }
    error = "expects an asset name or an inline " + std::string(kind) + ", got " + ref.type_name();
    return nullptr;
}

}  // namespace zd
