#include "game/world/TvSystem.h"

#include "engine/core/time.h"

namespace zd::game {

void TvSystem::on_frame() {
    sinceSwitch += time().delta;
    if (sinceSwitch <= kShowSeconds) return;
    for (const ObjectRef& tv : Tvs) tv.set_active(false);
    // A set with fewer than four pictures skips the missing ones.
    if (static_cast<std::size_t>(tvIndex) < Tvs.size()) Tvs[static_cast<std::size_t>(tvIndex)].set_active(true);
    tvIndex = tvIndex + 1 == kCycle ? 0 : tvIndex + 1;
    sinceSwitch = 0;
}

}  // namespace zd::game
