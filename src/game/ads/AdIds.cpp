/*
 * Keeps the build's ad units, links, store prefixes and child-safety values in one process-wide
 * Values object that starts with built-in defaults. AdIds::load parses the settings file, passes
 * it to AdIds::check and overwrites the values only when check returns an empty string, so a
 * refused file leaves them as they were. The accessors return what that same object holds, take no
 * lock and load nothing themselves, so load has to run before code that uses their results.
 */
#include "game/ads/AdIds.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/io/read_file.h"
#include "engine/trace/log.h"

namespace zd::game {
namespace {

// A string key the file leaves out keeps the text given here. These defaults do not pass through
// check, so an edit has to keep the required forms by hand.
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
    std::string banner_keyword = "zoo";
    std::string consent_device = "33BE2250-B5B2-4A7F-9E3C-8C1F6D2A0B11";
    AdIds::Safety safety;
};

// Built on the first call, so the order in which other globals are initialised does not matter.
// C++ guards only that construction; later writes from load or set_ParentalGate are not
// synchronised with readers.
Values& values() {
    static Values v;
    return v;
}

// An absent key leaves out untouched, which is how the defaults survive a partial file. contains
// comes first because operator[] on a const json requires the key to exist.
void take(const nlohmann::json& j, const char* key, std::string& out) {
    if (j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
}

}  // namespace

namespace {

// These names must stay in step with the take calls in AdIds::load. A unit added only there would
// get its whole file refused by check as an unknown key.
constexpr const char* kAdUnits[] = {"BannerId",   "NativeBannerId",         "InterstitialId",
                                    "RewardedId", "InterstitialRewardedId", "AppOpenId"};
constexpr const char* kWebLinks[] = {"MoreGamesURL", "PrivacyURL"};
constexpr const char* kPrefixes[] = {"playStorePrefix", "amazonStorePrefix"};

// Accepts a non-empty publisher part, one slash and at least one digit after it. For "pub-7/42"
// the slash is at 5 and the loop passes 4 and 2; "pub-7/", "/42" and "pub-7/4a" are refused. The
// wording of the publisher part is not examined.
bool is_ad_unit(const std::string& id) {
    auto slash = id.find('/');
    if (slash == 0 || slash == std::string::npos || slash + 1 == id.size()) return false;
    for (std::size_t i = slash + 1; i < id.size(); ++i)
        if (id[i] < '0' || id[i] > '9') return false;
    return id.find('/', slash + 1) == std::string::npos;
}

// Walks the text once with at as the cursor: 32 digits plus hyphens at 8, 13, 18 and 23 make 36
// characters. Both tests compare at with the size before reading, so short text fails without an
// out-of-range read.
bool is_device_id(const std::string& id) {
    static constexpr int kGroups[] = {8, 4, 4, 4, 12};
    std::size_t at = 0;
    for (int g = 0; g < 5; ++g) {
        if (g > 0 && (at >= id.size() || id[at++] != '-')) return false;
        // The cast is needed because std::isxdigit is undefined for a negative char, which a
        // non-ASCII byte can be.
        for (int i = 0; i < kGroups[g]; ++i, ++at)
            if (at >= id.size() || !std::isxdigit(static_cast<unsigned char>(id[at]))) return false;
    }
    return at == id.size();
}

// Returns the broken rule as text, or an empty string when the block passes. The loop settles
// names and types first, and the comparisons after it rely on that, because json::value throws
// when a present key cannot convert to the type of the default.
std::string check_safety(const nlohmann::json& s) {
    if (!s.is_object()) return "\"childSafety\" is an object";
    for (auto& [key, value] : s.items()) {
        if (key.rfind('_', 0) == 0) continue;
        if (key == "childDirected") {
            if (!value.is_string() ||
                (value != "unspecified" && value != "true" && value != "false"))
                return "childSafety.childDirected is \"unspecified\", \"true\" or \"false\"";
        } else if (key == "maxAdContentRating") {
            if (!value.is_string() ||
                (value != "" && value != "G" && value != "PG" && value != "T" && value != "MA"))
                return "childSafety.maxAdContentRating is \"\", \"G\", \"PG\", \"T\" or \"MA\"";
        } else if (key == "appOpenBeforeFirstMenu" || key == "underAgeOfConsent" ||
                   key == "forChildren") {
            if (!value.is_boolean()) return "childSafety." + key + " must be true or false";
        } else if (key == "fullScreenCloseDelay") {
            if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 60)
                return "childSafety.fullScreenCloseDelay is a number of seconds from 0 to 60";
        } else {
            return "unknown key childSafety." + key;
        }
    }
    if (!s.value("forChildren", false)) return {};
    // A children's build: what the file sets beside it may only agree.
    const AdIds::Safety kids = AdIds::Safety::for_children();
    // A key left out takes the children's value as its fallback and so agrees by itself. A written
    // "unspecified" is refused, although it is the neutral default.
    if (s.value("childDirected", kids.childDirected) != kids.childDirected)
        return "childSafety.forChildren tags every request child-directed: childDirected must be "
               "\"true\"";
    if (s.value("underAgeOfConsent", true) != true)
        return "childSafety.forChildren tags the consent request under the age of consent";
    if (s.value("maxAdContentRating", kids.maxAdContentRating) != kids.maxAdContentRating)
        return "childSafety.forChildren caps the rating at \"G\"";
    if (s.value("appOpenBeforeFirstMenu", false) != false)
        return "childSafety.forChildren shows no app-open ad before the first menu";
    // The delay is the one value that may differ from for_children: 5 passes, 5.5 is refused, and
    // a missing key stands for 3.
    if (s.value("fullScreenCloseDelay", kids.fullScreenCloseDelay) >
        AdIds::Safety::kChildrenMaxCloseDelay)
        return "childSafety.fullScreenCloseDelay is at most 5 s in a build for children";
    return {};
}

bool starts_with(const std::string& s, std::string_view p) {
    return s.rfind(p, 0) == 0;
}

}  // namespace

// Stops at the first problem. The loop proves the type of the top-level strings before the later
// tests call get<std::string>, which throws on another type. childSafety is judged before the
// early return for a missing ads block.
std::string AdIds::check(const nlohmann::json& j) {
    if (!j.is_object()) return "build settings are a JSON object";
    static const std::string known[] = {"kind",
                                        "ads",
                                        "applicationId",
                                        "playStorePrefix",
                                        "amazonStorePrefix",
                                        "parentalGate",
                                        "bannerKeyword",
                                        "consentTestDeviceId",
                                        "childSafety"};
    for (auto& [key, value] : j.items()) {
        // A key that begins with an underscore may hold any value. load looks keys up by exact
        // name, so it ignores these too.
        if (key.rfind('_', 0) == 0) continue;
        if (std::find(std::begin(known), std::end(known), key) == std::end(known))
            return "unknown key \"" + key + "\"";
        if (key == "parentalGate") {
            if (!value.is_boolean()) return "\"parentalGate\" must be true or false";
            continue;
        }
        if (key != "ads" && key != "childSafety" && !value.is_string())
            return "\"" + key + "\" must be a string";
    }
    if (j.contains("applicationId") && j["applicationId"].get<std::string>().empty())
        return "applicationId is empty";
    for (const char* k : kPrefixes)
        if (j.contains(k) &&
            (j[k].get<std::string>().empty() || j[k].get<std::string>().back() != '='))
            return std::string(k) +
                   " must end with \"=\" so that the application identifier can follow";
    if (j.contains("consentTestDeviceId") &&
        !is_device_id(j["consentTestDeviceId"].get<std::string>()))
        return "consentTestDeviceId is not an identifier of 8-4-4-4-12 hexadecimal digits";
    if (j.contains("bannerKeyword") && j["bannerKeyword"].get<std::string>().empty())
        return "bannerKeyword is empty";
    if (j.contains("childSafety"))
        if (std::string why = check_safety(j["childSafety"]); !why.empty()) return why;
    if (!j.contains("ads")) return {};
    const nlohmann::json& ads = j["ads"];
    if (!ads.is_object()) return "\"ads\" is an object of identifiers and links";
    for (auto& item : ads.items()) {
        // A plain reference: not every compiler lets a lambda capture a structured binding.
        const std::string& key = item.key();
        const nlohmann::json& value = item.value();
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

// Applies the file as a whole or not at all: the three early returns come before the first write
// to values(). Each one logs and returns normally, so the caller gets no failure result.
void AdIds::load(const std::string& file) {
    ReadResult read = read_regular_file(file, kMaxBuildSettingsBytes);
    if (!read) {
        log_error("build settings " + file + " " + read.error +
                  "; using the built-in ad identifiers and links");
        return;
    }
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value for the next test.
    nlohmann::json j = nlohmann::json::parse(*read.bytes, nullptr, false);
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
    // Unlike the strings above, this falls back to false and not to the current value, so a load
    // without the key also undoes an earlier set_ParentalGate(true).
    v.parental_gate = j.value("parentalGate", false);
    take(j, "bannerKeyword", v.banner_keyword);
    take(j, "consentTestDeviceId", v.consent_device);
    if (j.contains("childSafety")) {
        const nlohmann::json& s = j["childSafety"];
        // The block says it all: what it leaves out is the neutral value, or the children's with
        // forChildren.
        v.safety = s.value("forChildren", false) ? AdIds::Safety::for_children() : AdIds::Safety{};
        // With forChildren true and a delay of 5, the base from for_children stays and only the
        // delay changes, from 3.0 to 5.0. The plain assignments below convert json without a type
        // test of their own; check_safety has already made it.
        take(s, "childDirected", v.safety.childDirected);
        if (s.contains("underAgeOfConsent")) v.safety.underAgeOfConsent = s["underAgeOfConsent"];
        take(s, "maxAdContentRating", v.safety.maxAdContentRating);
        if (s.contains("appOpenBeforeFirstMenu"))
            v.safety.appOpenBeforeFirstMenu = s["appOpenBeforeFirstMenu"];
        if (s.contains("fullScreenCloseDelay"))
            v.safety.fullScreenCloseDelay = s["fullScreenCloseDelay"];
    }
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
const std::string& AdIds::BannerKeyword() {
    return values().banner_keyword;
}
const std::string& AdIds::ConsentTestDeviceId() {
    return values().consent_device;
}
// Serves as the base in load and as the reference in check_safety. That check compares
// underAgeOfConsent and appOpenBeforeFirstMenu with literals, so changing those two here needs the
// same change there. The delay must stay within kChildrenMaxCloseDelay, or a children's file that
// leaves it out would be refused.
AdIds::Safety AdIds::Safety::for_children() {
    Safety s;
    s.childDirected = "true";
    s.underAgeOfConsent = true;
    s.maxAdContentRating = "G";
    s.appOpenBeforeFirstMenu = false;
    s.fullScreenCloseDelay = 3.0;
    return s;
}

const AdIds::Safety& AdIds::safety() {
    return values().safety;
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
