#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "app/run/session.h"

namespace zd::app {

// Plays instead of the player (the story bot): called before each frame,
// returns the exit code to stop with, or nothing to go on.
using Autopilot = std::function<std::optional<int>()>;

// A windowed run one frame at a time, so that a desktop loop and the
// browser's animation frames both drive it.
class WindowedLoop {
  public:
    WindowedLoop(Session& session, Autopilot autopilot = {});
    ~WindowedLoop();  // saves a recording asked for on the command line
    WindowedLoop(const WindowedLoop&) = delete;
    WindowedLoop& operator=(const WindowedLoop&) = delete;

    // Opens the window and its renderers. Nothing when all is ready, else the
    // exit code (1 with a message when no window can be opened).
    std::optional<int> open();
    // One frame: the window's events, the autopilot or script, the world's
    // update and the drawing. Nothing to go on, else the exit code.
    std::optional<int> step();
    // The autopilot plays at the game's own step, as many frames as fit in
    // one of the screen's, drawing only the last (the story bot in a page).
    void set_fast(bool on);

  private:
    struct State;
    std::unique_ptr<State> s_;
};

// Opens the window and plays the session in it until the player quits (or
// the autopilot stops). Returns the exit code; 1 with a message when no
// window can be opened.
int run_windowed(Session& session, const Autopilot& autopilot = {});

}  // namespace zd::app
