#include "app/run/page_loop.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/bot/story_bot.h"
#include "app/run/page_guide.h"
#include "app/run/session.h"
#include "app/run/windowed.h"

// The guide the page's tests read (app/run/page_guide.h), when they ask for
// it: window.zdWantGuide set, window.zdWalkTo the object to head for.
EM_JS(char*, zd_page_walk_to, (), {
    if (!window.zdWantGuide) return 0;
    const s = window.zdWalkTo || "";
    const n = lengthBytesUTF8(s) + 1;
    const p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
EM_JS(void, zd_page_publish_guide, (const char* json),
      { window.zdGuide = JSON.parse(UTF8ToString(json)); });

EM_JS(void, zd_page_exit, (int code), {
    window.zdExit = code;
    window.dispatchEvent(new CustomEvent("zooday-exit", {detail : code}));
});

namespace zd::app {

namespace {

// Everything a page's run holds: made in run_in_page, let go when it ends.
struct PageRun {
    Options options;
    std::unique_ptr<Session> session;
    std::unique_ptr<StoryBot> bot;
    std::unique_ptr<WindowedLoop> loop;
};

void end_run(PageRun* run, int code) {
    emscripten_cancel_main_loop();
    std::cout << "zooday: the run ended with " << code << std::endl;
    delete run;  // the recording saved, the store closed
    zd_page_exit(code);
}

void publish_guide(PageRun& run) {
    char* walk_to = zd_page_walk_to();
    if (!walk_to) return;
    std::string json = page_guide(run.session->world(), walk_to);
    std::free(walk_to);
    zd_page_publish_guide(json.c_str());
}

void page_frame(void* user) {
    auto* run = static_cast<PageRun*>(user);
    if (std::optional<int> code = run->loop->step()) return end_run(run, *code);
    publish_guide(*run);
}

}  // namespace

int run_in_page(Options options) {
    auto run = std::make_unique<PageRun>();
    run->options = std::move(options);
    Options& o = run->options;
    // The content is packed into the page's files at /content (cmake/page.cmake).
    if (o.content_dir.empty()) o.content_dir = "/content";
    // The bot plays a fresh install in memory, never the player's own progress.
    if (o.mode == Mode::Autoplay && o.data_dir.empty()) {
        o.data_dir = "/tmp/zooday-bot";
        std::filesystem::create_directories(o.data_dir);
    }
    run->session = std::make_unique<Session>(o);
    if (!run->session->start()) {
        std::cerr << "zooday: " << run->session->error() << "\n";
        return 1;
    }
    Autopilot autopilot;
    if (o.mode == Mode::Autoplay) {
        BotGoal goal;
        if (o.chapter > 0) goal = BotGoal::chapter(o.chapter);
        run->bot = std::make_unique<StoryBot>(*run->session, std::cout, goal);
        double limit = o.max_time > 0 ? o.max_time : 3600;
        StoryBot* bot = run->bot.get();
        autopilot = [bot, limit] { return bot->before_frame(limit); };
    }
    run->loop = std::make_unique<WindowedLoop>(*run->session, std::move(autopilot));
    // A page can step the game far faster than it can draw it: the bot takes that.
    run->loop->set_fast(o.mode == Mode::Autoplay);
    if (std::optional<int> code = run->loop->open()) return *code;
    // main() returns now; the browser calls the frames from here on.
    emscripten_set_main_loop_arg(page_frame, run.release(), 0, false);
    return 0;
}

}  // namespace zd::app
