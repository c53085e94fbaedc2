#pragma once
// The game in a browser page: main() hands the run to the browser's
// animation frames and returns; what the frames play lives on the heap until
// the run ends.
#include "app/run/options.h"

namespace zd::app {

// Starts the session (and the story bot, in autoplay) and hands it to the
// page's frames. Returns at once: 0 when it runs, else the exit code. When
// the run ends the page hears of it (window.zdExit, and an "zooday-exit" event).
int run_in_page(Options options);

}  // namespace zd::app
