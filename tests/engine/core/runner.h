#pragma once
#include <gtest/gtest.h>
// A component with timed sequences and named operations, registered like a
// game component, that writes its progress to the shared journal.
#include "engine/core/probe.h"

namespace zd::test {

class Runner : public Component {
  public:
    enum class StopBy { Nothing, DeactivatingSelf, DeactivatingParent, DestroyingSelf };

    std::string label = "R";
    StopBy stop_by = StopBy::Nothing;  // what the second step of "Steps" does
    float step_wait = 0.1f;
    int ticks = 0;
    int eof_ticks = 0;
    int pings = 0;
    int last_arg = 0;
    bool go = false;  // what "Until" waits for

    static void describe(ClassBuilder<Runner>& c) {
        c.field("label", &Runner::label)
            .sequence("Steps", &Runner::Steps)
            .sequence("StopsAtOnce", &Runner::StopsAtOnce)
            .sequence("Ticker", &Runner::Ticker)
            .sequence("EofTicker", &Runner::EofTicker)
            .sequence("Timed", &Runner::Timed)
            .sequence("Frames", &Runner::Frames)
            .sequence("Instant", &Runner::Instant)
            .sequence("Until", &Runner::Until)
            .op("Ping", &Runner::Ping)
            .op("Chain", &Runner::Chain)
            .op("Set", &Runner::Set);
    }

    void note(std::string_view ev) { journal().add(label + ":" + std::string(ev)); }

    void apply_stop() {
        switch (stop_by) {
            case StopBy::Nothing:
                break;
            case StopBy::DeactivatingSelf:
                object().set_active(false);
                break;
            case StopBy::DeactivatingParent:
                object().parent()->set_active(false);
                break;
            case StopBy::DestroyingSelf:
                world().destroy(&object());
                break;
        }
    }

    Sequence Steps() {
        note("s1");
        co_await wait(step_wait);
        note("s2");
        apply_stop();
        note("s2-rest");  // the rest of the step still runs
        co_await next_frame();
        note("s3");
    }

    // The same, in the step that runs when the sequence is started.
    Sequence StopsAtOnce() {
        note("a1");
        apply_stop();
        note("a1-rest");
        co_await next_frame();
        note("a2");
    }

    Sequence Ticker() {
        for (;;) {
            ++ticks;
            co_await next_frame();
        }
    }

    Sequence EofTicker() {
        for (;;) {
            ++eof_ticks;
            co_await end_of_frame();
        }
    }

    Sequence Timed() {
        note("t0");
        co_await wait(0.5f);
        note("t1");
    }

    Sequence Frames() {
        note("f0");
        co_await end_of_frame();
        note("f1");
        co_await next_frame();
        note("f2");
    }

    Sequence Until() {
        note("u0");
        co_await wait_until([this] { return go; });
        note("u1");
    }

    Sequence Instant() {
        note("i0");
        co_return;
    }

    void Ping() {
        ++pings;
        note("ping");
    }
    // Schedules itself again with no delay: must not loop within one frame.
    void Chain() {
        note("chain");
        invoke("Chain", 0);
    }
    void Set(int v) { last_arg = v; }
};

inline void register_runner() {
    static bool done = [] {
        register_probe();
        Registry::global().add<Runner>("Runner");
        return true;
    }();
    (void)done;
}

inline Runner* add_runner(Object* o, std::string label = "R") {
    auto* r = o->add_component<Runner>();
    r->label = std::move(label);
    return r;
}

inline constexpr float kFrame = 1.0f / 60.0f;

// A world with the runner class registered and an empty journal; run() steps
// whole frames.
class RunnerWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        register_runner();
        journal().take();
    }
    void run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) world.frame(dt);
    }
    World world;
};

}  // namespace zd::test
