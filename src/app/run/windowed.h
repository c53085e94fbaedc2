#pragma once
#include <functional>
#include <optional>

#include "app/run/session.h"

namespace zd::app {

// Plays instead of the player (the story bot): called before each frame,
// returns the exit code to stop with, or nothing to go on.
using Autopilot = std::function<std::optional<int>()>;

// Opens the window and plays the session in it until the player quits (or
// the autopilot stops). Returns the exit code; 1 with a message when no
// window can be opened.
int run_windowed(Session& session, const Autopilot& autopilot = {});

}  // namespace zd::app
