#pragma once
// The ad network on screen, for windowed runs: a full-screen ad is a test card
// over everything (its format and ad unit, and a close button once the close
// delay has passed), each banner a labelled strip at its size and position,
// the consent form a dialog with two answers. A canvas of its own that
// survives scene loads; it follows the network once a frame.
//
//   press /AdNet/Card/Panel/Close        press /AdNet/Consent/Panel/Agree
#include "engine/adnet/ad_network.h"

namespace zd::adnet {

struct AdViewPaths {
    static constexpr const char* kRoot = "/AdNet";
    static constexpr const char* kBanners = "/AdNet/Banners";
    static constexpr const char* kCard = "/AdNet/Card";
    static constexpr const char* kFormat = "/AdNet/Card/Panel/Format";
    static constexpr const char* kUnit = "/AdNet/Card/Panel/Unit";
    static constexpr const char* kHint = "/AdNet/Card/Panel/Hint";
    static constexpr const char* kClose = "/AdNet/Card/Panel/Close";
    static constexpr const char* kLearnMore = "/AdNet/Card/Panel/LearnMore";
    static constexpr const char* kConsent = "/AdNet/Consent";
    static constexpr const char* kAgree = "/AdNet/Consent/Panel/Agree";
    static constexpr const char* kDisagree = "/AdNet/Consent/Panel/Disagree";
};

// "Interstitial", "Rewarded", "Rewarded interstitial", "App open", "Banner".
const char* format_title(AdFormat f);

// A banner's rect on a screen of w x h pixels at dpi_scale pixels per dp.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};
PixelRect banner_rect(const BannerView& b, int w, int h, float dpi_scale);

// Builds the views, hidden, and makes the network tell them each frame.
Object* build_ad_views(World& world, AdNetwork& net);

}  // namespace zd::adnet
