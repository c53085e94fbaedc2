#pragma once
// Where a walking character (the doctor, a friend) is stopped: its route
// follower is switched off, so it stands where it is.
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/handle.h"

namespace zd::game::story {

// Enables or disables the walker's route follower; nothing without one.
void set_walking(const ObjectRef& walker, bool on);
// The walker stops: its follower off, its animator cached in anim and the
// bool param set to value.
void stop_walker(const ObjectRef& walker, CompRef<Animator>& anim, std::string_view param, bool value);

}  // namespace zd::game::story
