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

// The grown-ups' settings (read through game/core/player_settings.h):
// music and effects volume in percent (absent = 100), the size of subtitles,
// objectives and prompts (kTextNormal, kTextLarge, kTextExtraLarge), and
// "reduce motion" (nonzero: camera glides and shakes become cuts).
inline constexpr std::string_view kMusicVolume = "MusicVolume";
inline constexpr std::string_view kEffectsVolume = "EffectsVolume";
inline constexpr std::string_view kSubtitleSize = "SubtitleSize";
inline constexpr std::string_view kReduceMotion = "ReduceMotion";

inline constexpr std::int32_t kTextNormal = 0;
inline constexpr std::int32_t kTextLarge = 1;
inline constexpr std::int32_t kTextExtraLarge = 2;

inline constexpr std::int32_t kPlayerGirl = 1;
inline constexpr std::int32_t kPlayerBoy = 2;

inline constexpr std::int32_t kBannerStandard = 1;
inline constexpr std::int32_t kBannerSmart = 2;

}  // namespace zd::keys
