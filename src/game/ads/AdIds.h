#pragma once
// The build's ad unit identifiers and web links. Set once, from the build
// settings file (content/settings/build.json), the first time they are used.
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

    // Where the settings come from; call before the first use (the app does).
    // Missing or unreadable settings keep the built-in defaults, with a log line.
    static void load(const std::string& build_settings_file);
};

}  // namespace zd::game
