#include "app/run/windowed.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "app/script/recorder.h"
#include "app/draw/scene_draw.h"
#include "app/run/stop_signal.h"
#include "app/draw/ui_draw.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_output.h"
#include "engine/input/input.h"
#include "engine/object/screen.h"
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

int run_windowed(Session& session, const Autopilot& autopilot) {
    World& world = session.world();
    const Options& o = session.options();
    gfx::Window window;
    if (!window.open("Zoo Day", o.width, o.height)) {
        std::cerr << "zooday: " << window.error() << "\n";
        return 1;
    }
    gfx::GlMeshRenderer renderer;
    if (!renderer.init()) {
        std::cerr << "zooday: the renderer cannot start\n";
        return 1;
    }
    gfx::GlPainter gl_painter;
    if (!gl_painter.init()) {
        std::cerr << "zooday: the 2D painter cannot start\n";
        return 1;
    }
    UiPainter painter;
    // Sound through the device now that there is a window to play for.
    if (auto* mixer = world.service<AudioMixer>()) mixer->set_output(open_audio_output(false));
    AudioClip::make_when_described(true);
    if (auto* sys = world.service<System>()) sys->headless = false;

    std::unique_ptr<ScriptRunner> script;
    if (!o.script.empty()) {
        std::string error;
        auto lines = parse_script(o.script_text, error);
        if (!lines) {
            std::cerr << "zooday: " << error << "\n";
            return 3;  // a script line at fault
        }
        script = std::make_unique<ScriptRunner>(world, session, std::move(*lines), o.fps);
    }
    // The recorder always listens, so that F9 can save a recording at any time;
    // a replay starts at the launch, so every recording does too.
    Recorder recorder(o, world, session.store_at_open());
    if (script) script->set_recorder(&recorder);
    bool recording = !o.record.empty();
    auto save_recording = [&](const std::string& file) {
        std::string error;
        if (recorder.save(file, error))
            log_info("recording: " + file + " (" + std::to_string(recorder.frames()) + " frames)");
        else
            log_error("recording: " + error);
    };
    struct RecordGuard {
        std::function<void()> done;
        ~RecordGuard() {
            if (done) done();
        }
    } record_guard;
    if (!o.record.empty()) record_guard.done = [&] { save_recording(o.record); };

    Input& input = *world.service<Input>();
    Screen& screen = *world.service<Screen>();
    SceneDraw scene;
    gfx::ViewSetup view;
    gfx::SceneLighting light;
    FrameStats stats;
    int ui_calls = 0;
    bool overlay = false;
    auto last = std::chrono::steady_clock::now();
    // Screenshots in the order they fall due, whatever the order given.
    std::vector<ScreenshotRequest> shots = o.screenshots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.at_seconds < b.at_seconds; });
    std::size_t next_shot = 0;
    float frame_ms = 0;
    long frames_run = 0;

    // The scene and the UI into the back buffer, with or without the F3 stats.
    auto render = [&](bool with_overlay, bool rec_mark = false) {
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
    };
    // The game's own captures (the selfie) fall due once a frame's updates are
    // done, before the loop draws it: the frame is drawn for them as it stands then,
    // without the stats overlay. The loop draws it again for the screen.
    System* sys = world.service<System>();
    struct GrabGuard {
        System* sys;
        ~GrabGuard() {
            if (sys) sys->grab_frame = nullptr;
        }
    } grab_guard{sys};
    if (sys)
        sys->grab_frame = [&](Image& frame) {
            render(false);
            frame.rgba = window.read_pixels(frame.width, frame.height);
            return !frame.rgba.empty();
        };

    for (;;) {
        std::size_t fed_before = input.pending().size();
        gfx::WindowEvents ev = window.poll(input, screen);
        if (ev.quit || stop_requested()) return 0;
        recorder.player_events(input.pending(), fed_before);
        if (ev.focus_lost) {
            world.notify_app_state(false);
            recorder.app_state(false);
        }
        if (ev.focus_gained) {
            world.notify_app_state(true);
            recorder.app_state(true);
        }
        if (autopilot)
            if (std::optional<int> code = autopilot()) return *code;
        if (script && !script->before_frame()) {
            if (!script->error().empty()) {
                std::cerr << "zooday: " << script->error() << "\n";
                return script->exit_code();
            }
            if (script->quit_requested()) return 0;
            script.reset();
        }
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        frame_ms = frame_ms * 0.9f + dt * 1000.0f * 0.1f;
        if (script) dt = script->frame_delta(dt);  // a replay runs at its recorded deltas
        recorder.frame(dt);
        world.frame(dt);
        // F3 from the keyboard or a script: both reach Input.
        if (ev.toggle_overlay || input.key_pressed("F3")) overlay = !overlay;
        session.after_frame();
        if (input.key_pressed("F9")) {
            if (!recording) {
                recording = true;
                recorder.mark("F9: the tester started recording here");
            } else {
                recording = false;
                recorder.mark("F9: the tester stopped recording here");
                if (o.record.empty() && sys)
                    save_recording((sys->data_dir / ("recording-" + sys->file_timestamp() + ".zds")).string());
            }
        }

        render(overlay, recording);

        bool shot_due = next_shot < shots.size() && world.time().real >= shots[next_shot].at_seconds;
        // F12 from the keyboard or from a script's "key F12": both reach Input.
        bool f12 = ev.screenshot || input.key_pressed("F12");
        if (f12 || shot_due) {
            Image frame;
            frame.rgba = window.read_pixels(frame.width, frame.height);
            // Every request due by now gets this frame.
            for (; next_shot < shots.size() && world.time().real >= shots[next_shot].at_seconds; ++next_shot) {
                std::string error;
                if (!write_png(shots[next_shot].file, frame, &error)) log_error("screenshot: " + error);
            }
            if (f12 && sys) sys->write_capture("screenshot-" + sys->file_timestamp() + ".png", frame);
        }
        window.present();
        if (past_max_time(o, world.time().real, ++frames_run)) return 0;
    }
}

}  // namespace zd::app
