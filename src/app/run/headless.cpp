/*
 * Runs a started session without a window: each turn checks for a stop request, lets the script
 * act, tests the time limit, then steps the world. The script may replace the fixed 1/fps step,
 * and that one value feeds the recorder, the world and the pacing alike. A recording is written
 * once, after the loop has ended.
 */
#include "app/run/headless.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/run/stop_signal.h"
#include "app/script/recorder.h"

namespace zd::app {

int run_headless(Session& session) {
    const Options& o = session.options();
    World& world = session.world();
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
    std::unique_ptr<Recorder> recorder;
    if (!o.record.empty()) {
        recorder = std::make_unique<Recorder>(replay_start(o), world, session.store_at_open());
        if (script) script->set_recorder(recorder.get());
    }

    const float dt = 1.0f / static_cast<float>(o.fps);
    auto next = std::chrono::steady_clock::now();
    long frames = 0;
    // A lambda, so that each way out of the loop, a script error included, still reaches the
    // recorder's save below.
    auto loop = [&]() -> int {
        for (;;) {
            if (stop_requested()) return 0;  // as a closed window
            if (script && !script->before_frame()) {
                if (!script->error().empty()) {
                    std::cerr << "zooday: " << script->error() << "\n";
                    return script->exit_code();
                }
                return 0;
            }
            if (past_max_time(o, world.time().real + 0.5 * dt, frames)) return 0;
            ++frames;
            float delta = script ? script->frame_delta(dt) : dt;
            if (recorder) recorder->frame(delta);
            world.frame(delta);
            session.after_frame();
            if (o.realtime) {
                // The deadline moves on from the previous one, not from now, so a slow frame is
                // made up by shorter sleeps after it.
                next += std::chrono::microseconds(static_cast<long>(1e6 * delta));
                std::this_thread::sleep_until(next);
            }
        }
    };
    int code = loop();
    if (recorder) {
        std::string error;
        if (!recorder->save(o.record, error)) {
            std::cerr << "zooday: " << error << "\n";
            // A failed save turns only a clean 0 into 1; a script's own exit code is kept.
            if (code == 0) code = 1;
        }
    }
    return code;
}

}  // namespace zd::app
