#pragma once
// Records what the player did as a script of our own script language, so
// that a run played in the window (or driven by a script) replays headless
// frame for frame: every key, typed text, axis and virtual button, every
// pointer press resolved to the control it landed on, and the delta of every
// frame ("dt" lines), after a "seed" and a "screen" line.
//
// The window feeds it the events it put into Input since the last frame; the
// script runner feeds it the commands it carried out. Both happen before the
// frame the input belongs to, and frame() is called just before that frame.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input/input.h"

namespace zd {
class World;
}

namespace zd::app {

struct ScriptLine;

// Where a recording starts, as the command line that replays it says.
struct ReplayStart {
    std::string scene;  // --scene, or empty
    bool test_scene = false;
    std::string ads;  // --ads, or empty
    std::uint64_t seed = 1;
};

class Recorder {
public:
    // store_at_open: what the settings store held when the run began (" K=V ...").
    Recorder(const ReplayStart& start, World& world, const std::string& store_at_open);

    // The next frame is about to run with this delta (seconds of real time).
    void frame(float dt);
    // A command the script runner carried out (one that feeds the game).
    void command(const ScriptLine& line, const std::string& resolved_path);
    // The events the window fed into Input from index `from` on.
    void player_events(const std::vector<Input::Event>& events, std::size_t from);
    void app_state(bool foreground);
    // A comment line at this point of the recording.
    void mark(const std::string& comment);

    // The recording so far, complete: it replays up to the last frame run.
    std::string text();
    bool save(const std::string& file, std::string& error);
    long frames() const { return frames_; }

private:
    void line(const std::string& text);
    void flush_deltas();
    void check_screen();

    World& world_;
    std::string out_;
    std::vector<std::pair<float, long>> deltas_;  // run-length, not yet written
    std::vector<std::string> after_frame_;        // written once the next frame has run
    long frames_ = 0;
    int screen_w_ = 0, screen_h_ = 0;
    float screen_dpi_ = 0;
    // Window pointers held down: which control took each, by path.
    std::unordered_map<int, std::string> held_;
};

}  // namespace zd::app
