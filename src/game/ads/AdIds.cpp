#include "game/ads/AdIds.h"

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
};

Values& values() {
    static Values v;
    return v;
}

void take(const nlohmann::json& j, const char* key, std::string& out) {
    if (j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
}

}  // namespace

void AdIds::load(const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        log_error("build settings " + file + " not found; using the built-in ad identifiers and links");
        return;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log_error("build settings " + file + " are not a JSON object; using the built-in values");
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
}

const std::string& AdIds::BannerId() { return values().banner; }
const std::string& AdIds::NativeBannerId() { return values().native_banner; }
const std::string& AdIds::InterstitialId() { return values().interstitial; }
const std::string& AdIds::RewardedId() { return values().rewarded; }
const std::string& AdIds::InterstitialRewardedId() { return values().interstitial_rewarded; }
const std::string& AdIds::AppOpenId() { return values().app_open; }
const std::string& AdIds::MoreGamesURL() { return values().more_games; }
const std::string& AdIds::PrivacyURL() { return values().privacy; }
const std::string& AdIds::propertyID() { return values().property; }
const std::string& AdIds::PlayStorePrefix() { return values().play_prefix; }
const std::string& AdIds::AmazonStorePrefix() { return values().amazon_prefix; }
const std::string& AdIds::ApplicationId() { return values().application_id; }

}  // namespace zd::game
