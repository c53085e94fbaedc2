/*
 * Turns the command line into an Options value and reads the script it names. The parser writes
 * straight into the Options fields; what it can't express there, such as the mode, the optional
 * restless seed and the screenshot pairs, is moved over once parsing has succeeded. Faults found
 * here are printed and give exit code 2, before any session exists. load_script comes afterwards,
 * and its seed can replace the one from the command line.
 */
#include "app/run/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <iostream>

#include "app/script/recorder.h"
#include "app/script/script.h"
#include "app/script/watch.h"
#include "engine/compat/charconv.h"
#include "engine/core/screen.h"
#include "engine/io/read_file.h"

namespace zd::app {

namespace {

// A finite, non-negative number of seconds written out in full ("nan", "inf"
// and trailing junk are refused).
bool parse_seconds(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = zd::from_chars(s.data(), end, out);
    // The number must use up the whole text: "1.5s" stops at the s, so p is not end. The isfinite
    // test is needed because "inf" and "nan" can parse without an error.
    return !s.empty() && ec == std::errc() && p == end && std::isfinite(out) && out >= 0;
}

// A CLI11 validator answers with an empty string to accept and with the message to refuse.
const CLI::Validator kSeconds(
    [](std::string& s) {
        double v = 0;
        return parse_seconds(s, v) ? std::string() : "not a number of seconds: " + s;
    },
    "SECONDS");

// Digits only, and no wider than the 64 bits of the game's seed.
const CLI::Validator kSeed(
    [](std::string& s) {
        // Parsing into an unsigned type refuses a minus sign, and 18446744073709551616, one past
        // the top, comes back as out of range instead of wrapping.
        std::uint64_t v = 0;
        const char* end = s.data() + s.size();
        auto [p, ec] = std::from_chars(s.data(), end, v);
        return !s.empty() && ec == std::errc() && p == end
                   ? std::string()
                   : "not a whole number from 0 to 18446744073709551615: " + s;
    },
    "UINT64");

}  // namespace

std::optional<Options> parse_options(int argc, char** argv, int& exit_code) {
    Options o;
    CLI::App cli{"Zoo Day: a child's day out with the family."};
    cli.set_help_all_flag("--help-all");

    // Holds time and file alternately, as the option takes two values each time; they are paired
    // and checked after the parse.
    std::vector<std::string> shots;
    // Called for the top level and for autoplay, so these options work on either side of the
    // subcommand's name. Both bind the same fields, and an option that isn't given leaves its
    // field alone.
    auto add_common = [&o, &shots](CLI::App& a) {
        a.add_flag("--headless", o.headless, "No window and no sound device: step at a fixed rate");
        a.add_option("--data-dir", o.data_dir, "Folder for the settings store and pictures");
        a.add_option("--content-dir", o.content_dir, "Folder of the game's content");
        // The lower bound keeps 1/fps finite in run_headless. The upper one matches
        // kMaxFramesPerSecond: at 2000 fps the frame count in past_max_time would end a run at
        // half its --max-time.
        a.add_option("--fps", o.fps, "Frames per second of the headless loop")
            ->check(CLI::Range(1, 1000));
        a.add_option("--seed", o.seed, "Seed of the game's randomness")->check(kSeed);
        a.add_flag("--realtime", o.realtime, "Pace headless frames to the clock");
        a.add_option("--script", o.script, "Script of input commands (FILE or -)");
        a.add_option("--events", o.events, "Write the event stream (FILE or -)");
        a.add_option("--max-time", o.max_time, "Stop after this many seconds")->check(kSeconds);
        a.add_option("--scene", o.scene, "Start at this scene");
        a.add_option("--ads", o.ads, "How the simulated ad network behaves (JSON)");
        a.add_flag("--test-scene", o.builtin_scene, "Start at the small built-in test scene");
        a.add_option("--width", o.width, "Screen width in pixels")
            ->check(CLI::Range(64, kMaxScreenSide));
        a.add_option("--height", o.height, "Screen height in pixels")
            ->check(CLI::Range(64, kMaxScreenSide));
        // One value for each --watch, so a second path needs the option again and a word that
        // follows isn't swallowed.
        a.add_option("--watch", o.watch,
                     "/PATH#Class.field or /PATH#position: its changes into the event stream")
            ->allow_extra_args(false);
        // May be given several times.
        a.add_option("--screenshot-at", shots, "SECONDS FILE: write a screenshot then and go on")
            ->expected(2)
            ->allow_extra_args(false)
            ->take_all();
    };
    cli.add_option("--record", o.record, "Write what the player does as a script to FILE");
    add_common(cli);

    CLI::App* autoplay =
        cli.add_subcommand("autoplay", "The story bot: from a fresh install to the end");
    add_common(*autoplay);
    autoplay
        ->add_option("--chapter", o.chapter,
                     "Play this chapter (1-4) from the chapter cards, as a player who reached it")
        ->check(CLI::Range(1, 4));
    autoplay->add_flag("--audio-check", o.audio_check,
                       "Mix the run's sound into a buffer (no device) and check its levels");
    autoplay->add_option("--audio-wav", o.audio_wav,
                         "With --audio-check: write a stretch of the mix to this WAV file");
    autoplay->add_option("--wav-from", o.wav_from, "Game seconds into the run where the WAV starts")
        ->check(kSeconds);
    autoplay->add_option("--wav-seconds", o.wav_seconds, "How long the WAV runs")
        ->check(CLI::Range(0.1, 3600.0));
    autoplay->add_flag("--double-tap", o.double_tap,
                       "Tap every press again 1-15 frames later, as a child does");
    autoplay->add_flag("--ui-check", o.ui_check,
                       "Look at every screen: text cut off or covered, buttons out of their panel");
    autoplay->add_flag("--touch-check", o.touch_check,
                       "Measure every button on the way as a finger meets it, on a phone held sideways "
                       "(915 x 412 dp at 2.6 pixels a dp when headless): list any under 48 dp");
    // Parsed into a local, since the field is optional: count() below tells "--restless 0", a seed
    // of 0, from no --restless.
    std::uint64_t restless = 0;
    CLI::Option* restless_opt =
        autoplay
            ->add_option("--restless", restless,
                         "SEED: between the story's steps, play like a restless child")
            ->check(kSeed);
    CLI::App* validate = cli.add_subcommand("validate", "Check all content");
    validate->add_option("--content-dir", o.content_dir, "Folder of the game's content");
    validate->add_flag(
        "--list-classes", o.list_classes,
        "Print every registered class with its fields, operations and sequences (Markdown)");

    CLI::App* sounds = cli.add_subcommand(
        "sounds", "List every clip of the content: where it sounds, its length and loudness");
    sounds->add_option("--content-dir", o.content_dir, "Folder of the game's content");
    sounds->add_option("--wav-dir", o.wav_dir, "Also write each clip there as a WAV file");
    CLI::App* format = cli.add_subcommand(
        "format", "Put content files in the house style (lists of numbers on one line)");
    format->add_option("paths", o.format_paths, "Files or folders (default: the content folder)");
    format->add_option("--content-dir", o.content_dir, "Folder of the game's content");
    format->add_flag("--check", o.format_check,
                     "List the files that are not formatted; change nothing");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error and returns 0 for --help. CLI11 has a separate code
        // for each kind of error; they are folded into 2, the code for a bad command line.
        exit_code = cli.exit(e);
        if (exit_code != 0) exit_code = 2;
        return std::nullopt;
    }
    // With no subcommand the mode stays Play. These tests are not exclusive: if several
    // subcommands were parsed, the last one tested here wins.
    if (*autoplay) o.mode = Mode::Autoplay;
    if (restless_opt->count() > 0) o.restless = restless;
    if (*validate) o.mode = Mode::Validate;
    if (*format) o.mode = Mode::Format;
    if (*sounds) o.mode = Mode::Sounds;
    // "--screenshot-at 1 a.png --screenshot-at 2 b.png" arrives as 1, a.png, 2, b.png and becomes
    // two requests, at i = 0 and i = 2.
    for (std::size_t i = 0; i + 1 < shots.size(); i += 2) {
        double at = 0;
        if (!parse_seconds(shots[i], at)) {
            std::cerr << "--screenshot-at: not a number of seconds: " << shots[i] << "\n";
            exit_code = 2;
            return std::nullopt;
        }
        o.screenshots.push_back({at, shots[i + 1]});
    }
    // A throwaway Watches checks the syntax, so a bad path ends the program here rather than once
    // a run has begun. Options keeps the plain strings.
    if (std::string error; !Watches().parse(o.watch, error)) {
        std::cerr << error << "\n";
        exit_code = 2;
        return std::nullopt;
    }
    return o;
}

// Succeeds at once without a script, leaving the seed as it was. Otherwise the text stays in
// script_text for run_headless to parse again, because standard input can be read only once.
bool load_script(Options& o, std::string& error) {
    if (o.script.empty()) return true;
    if (o.script == "-") {
        // One byte past the limit is enough for the parser to refuse it.
        o.script_text.clear();
        // Reads in blocks and tests the size before each one, so endless input stops at most one
        // block past the limit. The last, short read sets the stream's fail state but still has a
        // gcount above 0, so its bytes are kept.
        char buf[65536];
        while (o.script_text.size() <= kMaxScriptBytes &&
               std::cin.read(buf, sizeof buf).gcount() > 0)
            o.script_text.append(buf, static_cast<std::size_t>(std::cin.gcount()));
    } else {
        ReadResult file = read_regular_file(o.script, kMaxScriptBytes);
        if (!file) {
            // main tells the faults apart by how the message begins: "script line" gives exit code
            // 3, anything else 2. This wording must therefore not start that way.
            error = "the script " + o.script + " " + file.error;
            return false;
        }
        o.script_text = std::move(*file.bytes);
    }
    auto lines = parse_script(o.script_text, error);
    if (!lines) return false;
    // script_seed reports failure through the text alone, so anything left in error from before
    // would be taken for one. An empty result with an empty error means the script has no seed
    // line, and --seed stands.
    error.clear();
    auto seed = script_seed(*lines, error);
    if (!error.empty()) return false;
    if (seed) o.seed = *seed;  // a recording replays with the seed it was made with
    return true;
}

// The values are matched by position, so their order must follow the fields of ReplayStart. Called
// after load_script, it passes on the script's seed when there is one.
ReplayStart replay_start(const Options& o) { return {o.scene, o.builtin_scene, o.ads, o.seed}; }

}  // namespace zd::app
