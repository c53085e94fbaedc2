#include "app/run/windowed.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/draw/scene_draw.h"
#include "app/draw/ui_draw.h"
#include "app/run/stop_signal.h"
#include "app/script/recorder.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_output.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/system/image.h"
#include "engine/system/system.h"
#include "engine/trace/log.h"
#include "engine/window/paint_gl.h"
#include "engine/window/window.h"

namespace zd::app {

namespace {

// The stats in a pale box at the top left, as small as readable text goes.
void draw_overlay(paint::Painter& p, const paint::Font& font, const FrameStats& s, int ui_calls,
                  float frame_ms) {
    std::vector<std::string> lines = overlay_lines(s, frame_ms);
    char ui[64];
    std::snprintf(ui, sizeof ui, "%d of the draw calls for the UI", ui_calls);
    lines.emplace_back(ui);
    const float size = 16, pad = 8, gap = 4;
    float w = 0;
    for (const std::string& l : lines) w = std::max(w, font.measure(l, size));
    const float n = static_cast<float>(lines.size());
    paint::Rect box{8, 8, std::ceil(w) + 2 * pad, n * size + (n - 1) * gap + 2 * pad};
    p.fill_rect(box, {0.94f, 0.94f, 0.94f, 0.6f}, 12);
    p.stroke_rect(box, {0, 0, 0, 0.3f}, 12, 1);
    float y = box.y + pad;
    for (const std::string& l : lines) {
        p.text({box.x + pad, y}, l, size, {0, 0, 0, 1});
        y += size + gap;
    }
}

// A small red dot and "REC" at the top centre while a recording runs.
void draw_record_mark(paint::Painter& p, int width) {
    vec2 c{static_cast<float>(width) * 0.5f - 22, 20};
    p.fill_rect({c.x - 14, c.y - 12, 72, 24}, {0, 0, 0, 140.0f / 255.0f}, 12);
    p.fill_circle(c, 7, {230.0f / 255.0f, 40.0f / 255.0f, 40.0f / 255.0f, 1});
    p.text({c.x + 14, c.y - 8}, "REC", 16, {1, 1, 1, 1});
}

}  // namespace

// What a windowed run keeps from frame to frame.
struct WindowedLoop::State {
    State(Session& s, Autopilot a)
        : session(s),
          world(s.world()),
          o(s.options()),
          autopilot(std::move(a)),
          recorder(replay_start(o), world, s.store_at_open()) {}
    ~State() {
        if (sys) sys->grab_frame = nullptr;
        if (started && !o.record.empty()) save_recording(o.record);
    }

    void save_recording(const std::string& file) {
        std::string error;
        if (recorder.save(file, error))
            log_info("recording: " + file + " (" + std::to_string(recorder.frames()) + " frames)");
        else
            log_error("recording: " + error);
    }

    void app_state(bool foreground) {
        world.notify_app_state(foreground);
        recorder.app_state(foreground);
    }

    // As many of the autopilot's frames at the game's own step as fit in
    // three quarters of a 60 Hz frame, then one picture of where they got to.
    std::optional<int> fast_frames() {
        const float dt = 1.0f / static_cast<float>(o.fps);
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(12500);
        do {
            if (std::optional<int> code = autopilot()) return code;
            world.frame(dt);
            session.after_frame();
            ++frames_run;
        } while (std::chrono::steady_clock::now() < until);
        render(overlay);
        window.present();
        if (past_max_time(o, world.time().real, frames_run)) return 0;
        return std::nullopt;
    }

    // The scene and the UI into the back buffer, with or without the F3 stats.
    void render(bool with_overlay, bool rec_mark = false) {
        scene.prepare(world, window.drawable_width(), window.drawable_height(), view, light);
        int scene_calls = renderer.draw(view, light, scene.list());
        stats.drawn = scene.list().drawn();
        stats.in_scene = scene.list().in_scene;
        stats.triangles = renderer.triangles();
        stats.gpu_ms = renderer.gpu_ms();
        if (with_overlay) stats.objects = world.object_count();
        painter.paint(world, window.drawable_width(), window.drawable_height());
        // The figures of the frame before: this one's UI is still being painted.
        if (with_overlay) draw_overlay(painter.canvas(), painter.font(), stats, ui_calls, frame_ms);
        if (rec_mark) draw_record_mark(painter.canvas(), window.drawable_width());
        ui_calls = gl_painter.draw(painter.canvas());
        stats.draw_calls = scene_calls + ui_calls;
    }

    Session& session;
    World& world;
    const Options& o;
    Autopilot autopilot;
    gfx::Window window;
    gfx::GlMeshRenderer renderer;
    gfx::GlPainter gl_painter;
    UiPainter painter;
    std::unique_ptr<ScriptRunner> script;
    // The recorder always listens, so that F9 can save a recording at any time;
    // a replay starts at the launch, so every recording does too.
    Recorder recorder;
    bool recording = false;
    bool started = false;  // open() got as far as the first frame
    bool fast = false;     // the autopilot plays as fast as frames can be stepped
    Input* input = nullptr;
    Screen* screen = nullptr;
    System* sys = nullptr;
    SceneDraw scene;
    gfx::ViewSetup view;
    gfx::SceneLighting light;
    FrameStats stats;
    int ui_calls = 0;
    bool overlay = false;
    std::chrono::steady_clock::time_point last;
    std::vector<ScreenshotRequest> shots;
    std::size_t next_shot = 0;
    float frame_ms = 0;
    long frames_run = 0;
};

WindowedLoop::WindowedLoop(Session& session, Autopilot autopilot)
    : s_(std::make_unique<State>(session, std::move(autopilot))) {}

WindowedLoop::~WindowedLoop() = default;

void WindowedLoop::set_fast(bool on) {
    s_->fast = on;
}

std::optional<int> WindowedLoop::open() {
    State& s = *s_;
    World& world = s.world;
    const Options& o = s.o;
    if (!s.window.open("Zoo Day", o.width, o.height)) {
        std::cerr << "zooday: " << s.window.error() << "\n";
        return 1;
    }
    if (!s.renderer.init()) {
        std::cerr << "zooday: the renderer cannot start\n";
        return 1;
    }
    if (!s.gl_painter.init()) {
        std::cerr << "zooday: the 2D painter cannot start\n";
        return 1;
    }
    // Sound through the device now that there is a window to play for.
    if (auto* mixer = world.service<AudioMixer>()) mixer->set_output(open_audio_output(false));
    AudioClip::make_when_described(true);
    s.sys = world.service<System>();
    if (s.sys) s.sys->headless = false;

    if (!o.script.empty()) {
        std::string error;
        auto lines = parse_script(o.script_text, error);
        if (!lines) {
            std::cerr << "zooday: " << error << "\n";
            return 3;  // a script line at fault
        }
        s.script = std::make_unique<ScriptRunner>(world, s.session, std::move(*lines), o.fps);
    }
    if (s.script) s.script->set_recorder(&s.recorder);
    s.recording = !o.record.empty();

    s.input = world.service<Input>();
    s.screen = world.service<Screen>();
    s.last = std::chrono::steady_clock::now();
    // Screenshots in the order they fall due, whatever the order given.
    s.shots = o.screenshots;
    std::stable_sort(s.shots.begin(), s.shots.end(),
                     [](const ScreenshotRequest& a, const ScreenshotRequest& b) {
                         return a.at_seconds < b.at_seconds;
                     });
    // The game's own captures (the selfie) fall due once a frame's updates are
    // done, before the loop draws it: the frame is drawn for them as it stands then,
    // without the stats overlay. The loop draws it again for the screen.
    if (s.sys)
        s.sys->grab_frame = [&s](Image& frame) {
            s.render(false);
            frame.rgba = s.window.read_pixels(frame.width, frame.height);
            return !frame.rgba.empty();
        };
    // Where a hidden window gets no frames (a browser's page), it says so at once.
    s.window.on_app_state = [&s](bool foreground) { s.app_state(foreground); };
    s.started = true;
    return std::nullopt;
}

std::optional<int> WindowedLoop::step() {
    State& s = *s_;
    World& world = s.world;
    Input& input = *s.input;
    std::size_t fed_before = input.pending().size();
    gfx::WindowEvents ev = s.window.poll(input, *s.screen);
    if (ev.quit || stop_requested()) return 0;
    s.recorder.player_events(input.pending(), fed_before);
    if (ev.focus_lost) s.app_state(false);
    if (ev.focus_gained) s.app_state(true);
    if (s.autopilot && s.fast) return s.fast_frames();
    if (s.autopilot)
        if (std::optional<int> code = s.autopilot()) return code;
    if (s.script && !s.script->before_frame()) {
        if (!s.script->error().empty()) {
            std::cerr << "zooday: " << s.script->error() << "\n";
            return s.script->exit_code();
        }
        if (s.script->quit_requested()) return 0;
        s.script.reset();
    }
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - s.last).count();
    s.last = now;
    s.frame_ms = s.frame_ms * 0.9f + dt * 1000.0f * 0.1f;
    if (s.script) dt = s.script->frame_delta(dt);  // a replay runs at its recorded deltas
    s.recorder.frame(dt);
    world.frame(dt);
    // F3 from the keyboard or a script: both reach Input.
    if (ev.toggle_overlay || input.key_pressed("F3")) s.overlay = !s.overlay;
    s.session.after_frame();
    if (input.key_pressed("F9")) {
        if (!s.recording) {
            s.recording = true;
            s.recorder.mark("F9: the tester started recording here");
        } else {
            s.recording = false;
            s.recorder.mark("F9: the tester stopped recording here");
            if (s.o.record.empty() && s.sys)
                s.save_recording(
                    (s.sys->data_dir / ("recording-" + s.sys->file_timestamp() + ".zds")).string());
        }
    }

    s.render(s.overlay, s.recording);

    bool shot_due =
        s.next_shot < s.shots.size() && world.time().real >= s.shots[s.next_shot].at_seconds;
    // F12 from the keyboard or from a script's "key F12": both reach Input.
    bool f12 = ev.screenshot || input.key_pressed("F12");
    if (f12 || shot_due) {
        Image frame;
        frame.rgba = s.window.read_pixels(frame.width, frame.height);
        // Every request due by now gets this frame.
        for (; s.next_shot < s.shots.size() && world.time().real >= s.shots[s.next_shot].at_seconds;
             ++s.next_shot) {
            std::string error;
            if (!write_png(s.shots[s.next_shot].file, frame, &error))
                log_error("screenshot: " + error);
        }
        if (f12 && s.sys)
            s.sys->write_capture("screenshot-" + s.sys->file_timestamp() + ".png", frame);
    }
    s.window.present();
    if (past_max_time(s.o, world.time().real, ++s.frames_run)) return 0;
    return std::nullopt;
}

int run_windowed(Session& session, const Autopilot& autopilot) {
    WindowedLoop loop(session, autopilot);
    if (std::optional<int> code = loop.open()) return *code;
    for (;;)
        if (std::optional<int> code = loop.step()) return *code;
}

}  // namespace zd::app
