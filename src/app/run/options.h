#pragma once
// The command line of zooday.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zd::app {

enum class Mode { Play, Autoplay, Validate, Format, Sounds };

struct ScreenshotRequest {
    double at_seconds = 0;
    std::string file;
};

struct Options {
    Mode mode = Mode::Play;
    std::vector<std::string> format_paths;  // format: files or folders (empty: the content folder)
    bool format_check = false;              // format --check: list, change nothing
    std::string wav_dir;                    // sounds: write each clip here as a WAV file
    // autoplay: mix the whole run's sound into a buffer and check it (app/bot/audio_check.h)
    bool audio_check = false;
    std::string audio_wav;      // and write a stretch of the mix here
    double wav_from = 0;        // game seconds into the run where it starts
    double wav_seconds = 120;
    bool list_classes = false;  // validate --list-classes: print the class reference
    bool headless = false;
    std::string data_dir;      // empty: the user's data folder
    std::string content_dir;   // empty: the content folder next to the build
    int fps = 60;
    std::uint64_t seed = 1;
    bool realtime = false;
    std::string script;        // file, or "-" for standard input
    std::string events;        // file, or "-" for standard output
    double max_time = 0;       // real seconds; 0 = no limit
    std::string scene;         // start here instead of the build's first scene
    std::string ads;           // the ad network's behaviour; empty: adnet.json in the data folder
    bool builtin_scene = false;
    int width = 1280, height = 720;
    std::vector<ScreenshotRequest> screenshots;
    int chapter = 0;  // autoplay: start at this chapter from the chapter cards (0 = the story from the start)
    bool double_tap = false;                // autoplay: every press tapped again a little later
    std::optional<std::uint64_t> restless;  // autoplay: restless between the steps, with this seed
    bool ui_check = false;                  // autoplay: every screen looked at for unreadable text
    bool touch_check = false;               // autoplay: every button measured for a finger, on a phone
    std::string record;        // write what the player does as a script here
    std::vector<std::string> watch;  // values put into the event stream (app/script/watch.h)
    std::string script_text;   // the script's text, read once before the run starts
};

// --max-time ends a run however its frames are stepped: when the game's real
// time reaches it, or after as many frames as that many seconds at the
// fastest rate the game steps at (a script's "dt 0" frames leave the time
// standing still).
constexpr int kMaxFramesPerSecond = 1000;
inline bool past_max_time(const Options& o, double real_seconds, long frames_run) {
    return o.max_time > 0 &&
           (real_seconds >= o.max_time || double(frames_run) >= o.max_time * kMaxFramesPerSecond);
}

// Parses argv. On a bad command line prints the reason and returns the exit code
// in exit_code (2), or 0 after --help.
std::optional<Options> parse_options(int argc, char** argv, int& exit_code);

// Reads the script named by --script (a file, or "-" for standard input) into
// script_text, and takes its "seed" line. False with error set when it can't.
bool load_script(Options& options, std::string& error);

// Where a recording of this run starts (app/script/recorder.h).
struct ReplayStart;
ReplayStart replay_start(const Options& options);

}  // namespace zd::app
