#pragma once
// The build's ad unit identifiers and web links. Set once, from the build
// settings file (content/settings/build.json), the first time they are used.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace zd::game {

struct AdIds {
    static const std::string& BannerId();
    static const std::string& NativeBannerId();
    static const std::string& InterstitialId();
    static const std::string& RewardedId();
    static const std::string& InterstitialRewardedId();
    static const std::string& AppOpenId();
    static const std::string& MoreGamesURL();
    static const std::string& PrivacyURL();
    static const std::string& propertyID();
    // The store prefixes and the application identifier live with them.
    static const std::string& PlayStorePrefix();
    static const std::string& AmazonStorePrefix();
    static const std::string& ApplicationId();
    // The build's "parentalGate": links and the ad-free purchase wait for a
    // grown-up's answer first. Off unless the build settings turn it on.
    static bool ParentalGate();
    static void set_ParentalGate(bool on);  // tests

    // The ad service's own build settings, beside the identifiers.
    static const std::string& BannerKeyword();        // the one keyword of banner requests
    static const std::string& ConsentTestDeviceId();  // 8-4-4-4-12 hexadecimal groups
    // Safety for a game played by children ("childSafety" in the file). The
    // defaults change nothing of how the service asks for ads; "forChildren"
    // true sets the children's values of all of them at once (the file's
    // other keys may then only agree with it).
    struct Safety {
        std::string childDirected = "unspecified";  // "unspecified", "true" or "false": on every request
        bool underAgeOfConsent = false;             // the consent request's under-age tag
        std::string maxAdContentRating;             // "", "G", "PG", "T" or "MA"
        bool appOpenBeforeFirstMenu = true;         // false: no app-open ad until the menu has shown
        double fullScreenCloseDelay = 3.0;          // seconds before a full-screen ad may be closed
        // What a children's build sets: child-directed, under the age of
        // consent, rated G, no app-open ad before the menu, and a full-screen
        // ad that can be closed within kChildrenMaxCloseDelay.
        static Safety for_children();
        static constexpr double kChildrenMaxCloseDelay = 5.0;
    };
    static const Safety& safety();

    // Where the settings come from; call before the first use (the app does).
    // Missing or unreadable settings keep the built-in defaults, with a log line.
    // A few kilobytes; anything past this is not build settings.
    static constexpr std::uint64_t kMaxBuildSettingsBytes = 1u << 20;
    static void load(const std::string& build_settings_file);

    // The file's kind, so that the content validator checks it like an asset.
    static constexpr const char* kSettingsKind = "build_settings";
    // Empty when the settings are well formed: every value a string, ad unit
    // identifiers of the network's form ("<publisher>/<unit number>"), web
    // links over https, store prefixes ending in "=", parentalGate a bool.
    // Otherwise what is wrong.
    static std::string check(const nlohmann::json& settings);
};

}  // namespace zd::game
