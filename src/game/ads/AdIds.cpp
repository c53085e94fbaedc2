#include "game/ads/AdIds.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/trace/log.h"

namespace zd::game {
namespace {

struct Values {
    // Defaults of the network's form: publisher account "/" unit number.
    std::string banner = "pub-7413520968231175/1000000001";
    std::string native_banner = "pub-7413520968231175/1000000002";
    std::string interstitial = "pub-7413520968231175/1000000003";
    std::string rewarded = "pub-7413520968231175/1000000004";
    std::string interstitial_rewarded = "pub-7413520968231175/1000000005";
    std::string app_open = "pub-7413520968231175/1000000006";
    std::string more_games = "https://play.google.com/store/apps/developer?id=Zoo+Day+Games";
    std::string privacy = "https://zooday.example.org/privacy.html";
    std::string property;
    std::string play_prefix = "https://play.google.com/store/apps/details?id=";
    std::string amazon_prefix = "amzn://apps/android?p=";
    std::string application_id = "org.zooday.game";
    bool parental_gate = false;
};

Values& values() {
    static Values v;
    return v;
}

void take(const nlohmann::json& j, const char* key, std::string& out) {
    if (j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
}

}  // namespace

namespace {

constexpr const char* kAdUnits[] = {"BannerId",   "NativeBannerId",         "InterstitialId",
                                    "RewardedId", "InterstitialRewardedId", "AppOpenId"};
constexpr const char* kWebLinks[] = {"MoreGamesURL", "PrivacyURL"};
constexpr const char* kPrefixes[] = {"playStorePrefix", "amazonStorePrefix"};

bool is_ad_unit(const std::string& id) {
    auto slash = id.find('/');
    if (slash == 0 || slash == std::string::npos || slash + 1 == id.size()) return false;
    for (std::size_t i = slash + 1; i < id.size(); ++i)
        if (id[i] < '0' || id[i] > '9') return false;
    return id.find('/', slash + 1) == std::string::npos;
}

bool starts_with(const std::string& s, std::string_view p) {
    return s.rfind(p, 0) == 0;
}

}  // namespace

std::string AdIds::check(const nlohmann::json& j) {
    if (!j.is_object()) return "build settings are a JSON object";
    static const std::string known[] = {
        "kind", "ads", "applicationId", "playStorePrefix", "amazonStorePrefix", "parentalGate"};
    for (auto& [key, value] : j.items()) {
        if (key.rfind('_', 0) == 0) continue;
        if (std::find(std::begin(known), std::end(known), key) == std::end(known))
            return "unknown key \"" + key + "\"";
        if (key == "parentalGate") {
            if (!value.is_boolean()) return "\"parentalGate\" must be true or false";
            continue;
        }
        if (key != "ads" && !value.is_string()) return "\"" + key + "\" must be a string";
    }
    if (j.contains("applicationId") && j["applicationId"].get<std::string>().empty())
        return "applicationId is empty";
    for (const char* k : kPrefixes)
        if (j.contains(k) &&
            (j[k].get<std::string>().empty() || j[k].get<std::string>().back() != '='))
            return std::string(k) +
                   " must end with \"=\" so that the application identifier can follow";
    if (!j.contains("ads")) return {};
    const nlohmann::json& ads = j["ads"];
    if (!ads.is_object()) return "\"ads\" is an object of identifiers and links";
    for (auto& [key, value] : ads.items()) {
        if (key.rfind('_', 0) == 0) continue;
        if (!value.is_string()) return "ads." + key + " must be a string";
        const std::string v = value.get<std::string>();
        bool unit = std::find_if(std::begin(kAdUnits), std::end(kAdUnits),
                                 [&](const char* n) { return key == n; }) != std::end(kAdUnits);
        bool link = std::find_if(std::begin(kWebLinks), std::end(kWebLinks),
                                 [&](const char* n) { return key == n; }) != std::end(kWebLinks);
        if (unit && !is_ad_unit(v))
            return "ads." + key + " is not an ad unit identifier (publisher/unit number): " + v;
        if (link && !starts_with(v, "https://"))
            return "ads." + key + " must be an https link: " + v;
        if (!unit && !link) return "unknown key ads." + key;
    }
    return {};
}

void AdIds::load(const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        log_error("build settings " + file +
                  " not found; using the built-in ad identifiers and links");
        return;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log_error("build settings " + file + " are not a JSON object; using the built-in values");
        return;
    }
    if (std::string why = check(j); !why.empty()) {
        log_error("build settings " + file + ": " + why + "; using the built-in values");
        return;
    }
    Values& v = values();
    const nlohmann::json& ads = j.contains("ads") ? j["ads"] : j;
    take(ads, "BannerId", v.banner);
    take(ads, "NativeBannerId", v.native_banner);
    take(ads, "InterstitialId", v.interstitial);
    take(ads, "RewardedId", v.rewarded);
    take(ads, "InterstitialRewardedId", v.interstitial_rewarded);
    take(ads, "AppOpenId", v.app_open);
    take(ads, "MoreGamesURL", v.more_games);
    take(ads, "PrivacyURL", v.privacy);
    take(j, "playStorePrefix", v.play_prefix);
    take(j, "amazonStorePrefix", v.amazon_prefix);
    take(j, "applicationId", v.application_id);
    v.parental_gate = j.value("parentalGate", false);
}

const std::string& AdIds::BannerId() {
    return values().banner;
}
const std::string& AdIds::NativeBannerId() {
    return values().native_banner;
}
const std::string& AdIds::InterstitialId() {
    return values().interstitial;
}
const std::string& AdIds::RewardedId() {
    return values().rewarded;
}
const std::string& AdIds::InterstitialRewardedId() {
    return values().interstitial_rewarded;
}
const std::string& AdIds::AppOpenId() {
    return values().app_open;
}
const std::string& AdIds::MoreGamesURL() {
    return values().more_games;
}
const std::string& AdIds::PrivacyURL() {
    return values().privacy;
}
const std::string& AdIds::propertyID() {
    return values().property;
}
const std::string& AdIds::PlayStorePrefix() {
    return values().play_prefix;
}
const std::string& AdIds::AmazonStorePrefix() {
    return values().amazon_prefix;
}
const std::string& AdIds::ApplicationId() {
    return values().application_id;
}
bool AdIds::ParentalGate() {
    return values().parental_gate;
}
void AdIds::set_ParentalGate(bool on) {
    values().parental_gate = on;
}

}  // namespace zd::game
