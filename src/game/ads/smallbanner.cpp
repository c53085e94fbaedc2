/*
 * Asks for the banner when the component is enabled and hides it when disabled; while Ads::Calling
 * is null, both do nothing.
 */
#include "game/ads/smallbanner.h"

#include "game/ads/Ads.h"

namespace zd::game {

void smallbanner::on_enabled() {
    if (Ads::Calling)
        Ads::Calling->ShowBanner(AdmobScript::BannerSize::Standard,
                                 AdmobScript::BannerPosition::Top);
}

void smallbanner::on_disabled() {
    if (Ads::Calling) Ads::Calling->HideBanner();
}

}  // namespace zd::game
