/*
 * Builds a three-object scene in code, with one component that exercises operations, delayed calls
 * and sequences without any content files.
 */
#include "app/run/session.h"
#include "engine/core/registry.h"
#include "engine/trace/log.h"

namespace zd::app {
namespace {

// Answers "Ping" with a log line, blinks its first child every half second
// and counts the delayed calls it schedules for itself.
class TestBeacon : public Component {
public:
    ObjectRef light;
    float blinkInterval = 0.5f;
    std::int32_t ticks = 0;

    // The names given here are the strings that start_sequence and invoke use below, so a rename
    // has to change both.
    static void describe(ClassBuilder<TestBeacon>& c) {
        c.field("light", &TestBeacon::light)
            .field("blinkInterval", &TestBeacon::blinkInterval)
            .field("ticks", &TestBeacon::ticks)
            .op("Ping", &TestBeacon::Ping)
            .op("Say", &TestBeacon::Say)
            .op("Tick", &TestBeacon::Tick)
            .sequence("Blink", &TestBeacon::Blink);
    }

    void Ping() { log_info("pong"); }
    void Say(std::string text) { log_info(text); }
    // Each call books the next one, so ticks grows by one about every second for as long as the
    // calls are delivered.
    void Tick() {
        ++ticks;
        invoke("Tick", 1.0f);
    }
    Sequence Blink() {
        for (;;) {
            // Toggles before waiting: at 0.5 seconds a full off-and-on cycle takes one second.
            light.set_active(!light.active_self());
            co_await wait(blinkInterval);
        }
    }

protected:
    void on_first_active() override {
        start_sequence("Blink");
        invoke("Tick", 1.0f);
    }
};

}  // namespace

void register_test_scene_classes(Registry& r) { r.add<TestBeacon>("TestBeacon"); }

void build_test_scene(World& world) {
    Object* root = world.create_unborn("TestScene");
    Object* beacon = world.create_unborn("Beacon", root);
    Object* light = world.create_unborn("Light", beacon);
    auto* b = beacon->add_component<TestBeacon>();
    // Set while the objects are still unborn, because Blink uses the light once the beacon first
    // becomes active.
    b->light = ObjectRef(light);
    world.bring_to_life(root);
}

}  // namespace zd::app
