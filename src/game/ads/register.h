#pragma once
#include "engine/core/registry.h"

namespace zd::game {

// The ads facade Ads and the menu's link forwarder Ads_Forward. The ad
// service registers itself once it exists.
void register_game_ads(Registry& registry);

}  // namespace zd::game
