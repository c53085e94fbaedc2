// zooday: the game, the headless runner, the story bot and the content validator.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/tools/content_format.h"
#include "app/tools/sound_table.h"
#include "app/bot/audio_check.h"
#include "app/validate/class_reference.h"
#include "app/run/headless.h"
#include "app/run/options.h"
#if ZD_PAGE
#include "app/run/page_loop.h"
#endif
#include "app/validate/screen_layers.h"
#include "app/run/session.h"
#include "app/run/stop_signal.h"
#include "app/bot/story_bot.h"
#include "app/validate/story_checks.h"
#include "app/validate/wiring_checks.h"
#include "engine/scene/validate.h"
#include "engine/trace/log.h"
#if ZD_WINDOW
#include "app/run/windowed.h"
#include "engine/window/window.h"
#endif

using namespace zd::app;

namespace {

#if ZD_WINDOW
bool display_available() {
    return zd::gfx::display_available();
}
#else
// A build without the window (the browser's headless zooday under node) runs
// every mode headless; its page has a platform layer of its own.
bool display_available() {
    return false;
}
template <class... Autopilot>
int run_windowed(Session&, Autopilot&&...) {
    std::cerr << "zooday: this build has no window\n";
    return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    int code = 0;
    auto options = parse_options(argc, argv, code);
    if (!options) return code;
    if (options->mode == Mode::Format) {
        if (options->format_paths.empty())
            options->format_paths.push_back(resolve_content_dir(*options));
        return format_content_files(options->format_paths, options->format_check, std::cout);
    }
    if (options->mode == Mode::Sounds)
        return print_sound_table(resolve_content_dir(*options), options->wav_dir, std::cout);
    // The game and the story bot play in a window when there is a display.
    if (options->mode != Mode::Validate && !options->headless && !display_available()) {
        std::cerr << "zooday: no display; running headless\n";
        options->headless = true;
    }
    if (options->mode != Mode::Validate && options->headless && !options->screenshots.empty()) {
        std::cerr
            << "zooday: --screenshot-at " << options->screenshots.front().file
            << ": a headless run draws no pictures (run it in a window, e.g. under xvfb-run)\n";
        return 2;
    }

    if (std::string error; !load_script(*options, error)) {
        std::cerr << "zooday: " << error << "\n";
        // An unreadable file is the command line's fault, a wrong line the script's.
        return error.rfind("script line", 0) == 0 ? 3 : 2;
    }
    if (!options->record.empty() && options->mode != Mode::Play) {
        std::cerr << "zooday: --record records a played run, not the story bot or the validator\n";
        return 2;
    }

    std::FILE* events = nullptr;
    if (!options->events.empty()) {
        events = options->events == "-"
                     ? stdout
                     : std::fopen(options->events.c_str(), "we");  // e: close-on-exec
        if (!events) {
            std::cerr << "zooday: cannot write the event stream to " << options->events << "\n";
            return 1;
        }
        if (options->events == "-") zd::set_log_echo(false);
    }

    if (options->mode == Mode::Validate) {
        register_all_classes();
        if (options->list_classes) {
            std::cout << class_reference();
            return 0;
        }
        std::string dir = resolve_content_dir(*options);
        zd::ContentErrors errors = zd::validate_content(
            dir, {check_screen_layers, check_trails, check_hazards, check_prompts, check_objectives,
                  check_markers, check_wiring});
        for (auto& e : errors) std::cerr << e.text() << "\n";
        std::cout << "zooday validate: " << dir << ": " << errors.size() << " problem(s)\n";
        return errors.empty() ? 0 : 1;
    }

    // From here on a stop request ends the run between frames, store closed.
    catch_stop_signals();
#if ZD_PAGE
    // In a browser page main() returns to the browser, which runs the frames.
    if (!options->headless) return run_in_page(std::move(*options));
#endif

    if (options->mode == Mode::Autoplay) {
        // The bot plays a fresh install, never the player's own progress.
        if (options->data_dir.empty()) {
            std::string tmpl =
                (std::filesystem::temp_directory_path() / "zooday-bot-XXXXXX").string();
            if (!mkdtemp(tmpl.data())) {
                std::cerr << "zooday autoplay: cannot make a fresh data folder\n";
                return 1;
            }
            options->data_dir = tmpl;
        }
        Session session(*options);
        if (events) session.world().trace().set_output(events);
        if (!session.start()) {
            std::cerr << "zooday: " << session.error() << "\n";
            return 1;
        }
        BotGoal goal;
        if (options->chapter > 0) goal = BotGoal::chapter(options->chapter);
        std::unique_ptr<AudioCheck> audio;
        if (options->audio_check) {
            if (!options->headless) {
                std::cerr << "zooday autoplay: --audio-check mixes headless, without a device\n";
                return 2;
            }
            audio = std::make_unique<AudioCheck>(
                session,
                AudioCheck::Wav{options->audio_wav, options->wav_from, options->wav_seconds});
        }
        BotHabits habits;
        habits.double_tap = options->double_tap;
        habits.restless = options->restless;
        habits.ui_check = options->ui_check;
        habits.touch_check = options->touch_check;
        habits.seed = options->seed;
        StoryBot bot(session, std::cout, goal, habits);
        double limit = options->max_time > 0 ? options->max_time : 3600;
        // In a window the bot plays at real speed, for anyone to watch.
        code = options->headless ? bot.run(limit)
                                 : run_windowed(session, [&] { return bot.before_frame(limit); });
        if (audio && !audio->report(std::cout) && code == 0) code = 5;
        if (events && events != stdout) std::fclose(events);
        return code;
    }

    Session session(*options);
    if (events) session.world().trace().set_output(events);
    if (!session.start()) {
        std::cerr << "zooday: " << session.error() << "\n";
        return 1;
    }
    code = options->headless ? run_headless(session) : run_windowed(session);
    if (events && events != stdout) std::fclose(events);
    return code;
}
