#pragma once
// Shared by the ads tests: the subsystem's classes, registered once per binary.
#include "engine/core/registry.h"
#include "game/ads/register.h"

namespace zd::game {

inline void register_ads_once() {
    static bool done = [] {
        register_game_ads(Registry::global());
        Registry::global().resolve_targets();
        return true;
    }();
    (void)done;
}

}  // namespace zd::game
