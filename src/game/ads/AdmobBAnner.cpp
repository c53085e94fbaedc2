/*
 * Forwards enabling and disabling to Ads::Calling, doing nothing while it is null.
 */
#include "game/ads/AdmobBAnner.h"

#include "game/ads/Ads.h"

namespace zd::game {

void AdmobBAnner::on_enabled() {
    if (Ads::Calling) Ads::Calling->ShowTopBanner();
}

void AdmobBAnner::on_disabled() {
    if (Ads::Calling) Ads::Calling->HideBanner();
}

}  // namespace zd::game
