#pragma once
#include "app/session.h"

namespace zd::app {

// Opens the window and plays the session in it until the player quits.
// Returns the exit code; 1 with a message when no window can be opened.
int run_windowed(Session& session);

}  // namespace zd::app
