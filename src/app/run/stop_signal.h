#pragma once
// SIGTERM and SIGINT end the game as closing its window does: the frame loop
// sees the request between frames and returns, so the store is closed (its
// journal folded into the file) and the event stream ends on a whole line.
namespace zd::app {

// Installs the handlers (once). A second signal of either kind, while the
// first is still waiting to be seen, ends the process at once.
void catch_stop_signals();
// The signal that asked the game to stop, or 0.
int stop_requested();

}  // namespace zd::app
