#pragma once
// The script language of the headless runner: one command a line, '#' starts
// a comment. The runner executes commands between frames; a command that
// cannot act stops the run with exit code 3 and a message naming the line.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace zd {
class World;
class Object;
}

namespace zd::app {

struct ScriptLine {
    int number = 0;
    std::string verb;
    std::vector<std::string> args;
    std::string text;  // the line as written, for messages
};

// What a script may ask for. Anything beyond is refused when the script is
// parsed, before the game starts (the README lists them).
constexpr std::uint64_t kMaxScriptBytes = 16u << 20;
constexpr std::size_t kMaxScriptLineBytes = 256u << 10;
constexpr std::size_t kMaxScriptCommands = 500000;
constexpr double kMaxWaitSeconds = 3600;  // one "wait"
constexpr long kMaxFrameCount = 1000000;  // one "frames", or one "dt" delta's repeat count
constexpr double kMaxFrameDelta = 10;     // seconds, one "dt" delta

// Parses a whole script and checks every count, wait and delta in it. On a
// malformed line returns nullopt with error set (control bytes escaped).
std::optional<std::vector<ScriptLine>> parse_script(std::string_view text, std::string& error);

// The seed a script asks for with "seed N" before its first other command.
// The run takes it before the game starts; nullopt when the script names none.
std::optional<std::uint64_t> script_seed(const std::vector<ScriptLine>& lines, std::string& error);

class Recorder;

// What the runner needs of the running game beyond the core world. Each
// action returns an empty string on success or the reason it could not act.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual std::string press(Object& target) = 0;  // a full click, down then up
    // offset: pixels from the control's centre.
    virtual std::string pointer_down(Object& target, vec2 offset) = 0;
    virtual std::string pointer_drag(Object& target, vec2 offset) = 0;
    virtual std::string pointer_up(Object& target, std::optional<vec2> offset) = 0;
    virtual std::string slide(Object& target, float value) = 0;
    virtual std::string choose(Object& target, int index) = 0;
    // A tap at a screen point (pixels), whatever lies there: down now, up a frame later.
    virtual std::string tap(vec2 at) = 0;
    virtual std::string enter(Object& target) = 0;  // the player body into its trigger
    virtual std::string leave(Object& target) = 0;
    virtual std::string store(const std::string& key, const std::string& value) = 0;
    // "@Class.Operation": the active, interactable button bound to that operation.
    virtual Object* find_bound_button(std::string_view cls, std::string_view op) = 0;
};

class ScriptRunner {
public:
    ScriptRunner(World& world, ScriptHost& host, std::vector<ScriptLine> lines, int fps);

    // Runs commands due before the next frame. Returns false when the run must
    // stop: finished() or failed().
    bool before_frame();
    bool finished() const { return done_; }
    // The delta of the frame before_frame just let run: a "dt" line's, else fallback.
    float frame_delta(float fallback);
    // Every command that feeds the game goes to the recorder too.
    void set_recorder(Recorder* r) { recorder_ = r; }
    bool quit_requested() const { return quit_; }
    int exit_code() const { return exit_code_; }
    const std::string& error() const { return error_; }

    // Resolves a selector: "/path", "@Class.Operation" or "#Class".
    Object* select(std::string_view selector, std::string& why);

private:
    bool fail(const ScriptLine& line, const std::string& why);
    bool execute(const ScriptLine& line);  // false: blocks until later frames
    bool ad_command(const ScriptLine& line);

    World& world_;
    ScriptHost& host_;
    std::vector<ScriptLine> lines_;
    std::size_t next_ = 0;
    int fps_;
    double wait_until_real_ = -1;
    long frames_left_ = 0;
    std::vector<std::string> keys_to_release_;
    std::deque<std::pair<float, long>> deltas_;  // "dt" frames still to run
    std::optional<float> delta_;                 // this frame's, from deltas_
    long frames_run_ = 0;
    Recorder* recorder_ = nullptr;
    bool done_ = false;
    bool quit_ = false;
    int exit_code_ = 0;
    std::string error_;
};

}  // namespace zd::app
