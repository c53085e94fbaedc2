#pragma once
// Every key the game keeps in the settings store, named once. Names are exact
// and case-sensitive. All hold 32-bit ints except kSide (a float); an absent
// key reads 0.
#include <cstdint>
#include <string_view>

namespace zd::keys {

// Chapter the gameplay scene opens (1-4), also the highest chapter unlocked on
// chapter selection; 0 = none chosen yet.
inline constexpr std::string_view kLevel = "Level";
// Character chosen: kPlayerGirl or kPlayerBoy; any other value shows neither.
inline constexpr std::string_view kPlayer = "Player";
// Tasks completed since Play was last pressed on the main menu.
inline constexpr std::string_view kTask = "TAsk";
// Nonzero: completed tasks continue at once, with no task-complete screen and
// no interstitial. Nothing in the game writes it.
inline constexpr std::string_view kIsAdOff = "IsAdOff";
// Nonzero: ads removed, the ads facade shows no interstitial.
inline constexpr std::string_view kAdsPurchased = "adspurchased";
// Banner kind to request: kBannerStandard, kBannerSmart, or 0 for none.
inline constexpr std::string_view kBanner = "banner";
// The ads facade's boolean status accessor (nonzero = true); unused by the game.
inline constexpr std::string_view kAdsStatus = "AdsStatus";
// Float: the train ride's camera scrollbar value times 180; never read.
inline constexpr std::string_view kSide = "side";

inline constexpr std::int32_t kPlayerGirl = 1;
inline constexpr std::int32_t kPlayerBoy = 2;

inline constexpr std::int32_t kBannerStandard = 1;
inline constexpr std::int32_t kBannerSmart = 2;

}  // namespace zd::keys
