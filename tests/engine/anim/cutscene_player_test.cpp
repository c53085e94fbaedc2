/*
 * Plays timelines built from JSON on a small scene, steps the clock and checks what the player did
 * to the objects and what it logged. The playback tests share one order: load a timeline, call
 * play, advance with run, then read object state and the recorded events. Those events pile up
 * over a whole test, so the expected lists cover each play and stop since its start. A second,
 * parameterised suite needs no scene: it feeds malformed timelines to the parser and looks for a
 * telling piece of text in the error.
 */
#include <gtest/gtest.h>

#include "anim_fixture.h"

namespace zd::test {
namespace {

using nlohmann::json;

// A cutscene set with an end hook, as a station hands over to its cutscene.
class Cutscene : public ::testing::Test, public AnimWorld {
  protected:
    // Paths such as "Set/Actor" resolve from the director's root, which is the scene object.
    // EndHook is switched off before any test runs, so a later active state or a first_active
    // above 0 comes from the timeline under test.
    void SetUp() override {
        register_test_classes();
        scene = world.create_object("Scene");
        director = world.create_object("Director", scene)->add_component<CutscenePlayer>();
        set = world.create_object("Set", scene);
        actor = world.create_object("Actor", set);
        end_hook = world.create_object("EndHook", scene);
        hook = end_hook->add_component<Hook>();
        end_hook->set_active(false);
        director->root = scene;
    }

    // ASSERT_TRUE leaves by a bare return, so this must stay void; that return ends load only, not
    // the test that called it.
    void load(const json& j) {
        director->timeline = timeline(j);
        ASSERT_TRUE(director->timeline);
    }

    std::vector<std::string> actions() {
        std::vector<std::string> out;
        for (auto& e : events("timeline")) out.push_back(e["action"]);
        return out;
    }

    Object* scene = nullptr;
    CutscenePlayer* director = nullptr;
    Object* set = nullptr;
    Object* actor = nullptr;
    Object* end_hook = nullptr;
    Hook* hook = nullptr;
};

// Gives no "duration", so the length comes from the ranges: 0 to 2 makes 2 seconds. The EndHook
// track has no ranges at all and takes effect only through its end state.
json with_end_hook(json ranges = json::array({{0.0, 2.0}})) {
    return {{"tracks",
             {{{"type", "activation"}, {"path", "Set"}, {"ranges", ranges}, {"at_end", "inactive"}},
              {{"type", "activation"}, {"path", "EndHook"}, {"at_end", "active"}}}}};
}

TEST_F(Cutscene, ActivatesItsEndHookOnTheLastFrameAndHoldsThere) {
    load(with_end_hook());
    ASSERT_FLOAT_EQ(director->duration(), 2);
    director->play();
    run(1.0f);
    EXPECT_TRUE(set->active_self());
    EXPECT_FALSE(end_hook->active_self());
    EXPECT_EQ(hook->first_active, 0);
    run(1.0f);
    EXPECT_TRUE(end_hook->active_self());
    EXPECT_FALSE(set->active_self());
    EXPECT_TRUE(director->at_end());

    // Time is clamped to the duration: 2 + 3 seconds still reads 2. The player goes on counting as
    // playing while it holds, and "end" is logged once, not per frame.
    run(3.0f);
    EXPECT_EQ(hook->first_active, 1) << "the hook starts its hand-over once";
    EXPECT_FLOAT_EQ(director->time(), 2);
    EXPECT_TRUE(director->is_playing());
    EXPECT_EQ(actions(), (std::vector<std::string>{"play", "end"}));

    // Holding writes nothing more: the game may hide the hook and the set stays as the game leaves
    // it.
    end_hook->set_active(false);
    // Both objects are now the reverse of their end states, so a player that kept writing would
    // flip them back during the next second.
    set->set_active(true);
    run(1.0f);
    EXPECT_FALSE(end_hook->active_self());
    EXPECT_TRUE(set->active_self());
}

// The range ends exactly at the duration, so its object stays on through the hold although the
// track has no "at_end". The range opens at 1.95: off at 1.9, and on once the next 0.5 seconds
// carry the clock to its stop at 2.
TEST_F(Cutscene, ARangeReachingTheEndKeepsItsObjectOnWithoutAnEndState) {
    json hook_track = {{"type", "activation"}, {"path", "EndHook"}, {"ranges", {{1.95, 2.0}}}};
    load({{"duration", 2}, {"tracks", json::array({hook_track})}});
    director->play();
    run(1.9f);
    EXPECT_FALSE(end_hook->active_self());
    run(0.5f);
    EXPECT_TRUE(end_hook->active_self());
    EXPECT_EQ(hook->first_active, 1);
}

TEST_F(Cutscene, WaitsBehindAFrozenScreen) {
    load(with_end_hook());
    director->play();
    run(0.5f);
    // With a time scale of 0, ten seconds of running add nothing to the cutscene's clock, though
    // they would otherwise pass its end five times over. Afterwards 0.5 + 1.6 = 2.1 gets past 2
    // with a little to spare.
    world.set_time_scale(0);
    run(10.0f);
    EXPECT_NEAR(director->time(), 0.5f, 1e-4f);
    EXPECT_FALSE(end_hook->active_self());
    world.set_time_scale(1);
    run(1.6f);
    EXPECT_TRUE(end_hook->active_self());
}

TEST_F(Cutscene, StopLeavesObjectsAsTheyAreAndPlayStartsOver) {
    load(with_end_hook());
    director->play();
    run(0.5f);
    director->stop();
    EXPECT_FALSE(director->is_playing());
    // Three seconds exceed the whole timeline, so a player still advancing would have applied the
    // end states. Stopping applies none: the set stays on and the hook off.
    run(3.0f);
    EXPECT_TRUE(set->active_self());
    EXPECT_FALSE(end_hook->active_self());
    director->stop();  // a second stop says nothing more

    director->play();
    run(2.5f);
    EXPECT_TRUE(end_hook->active_self());
    EXPECT_EQ(actions(), (std::vector<std::string>{"play", "stop", "play", "end"}));
    EXPECT_EQ(events("timeline")[0]["path"], "/Scene/Director");
}

TEST_F(Cutscene, ObjectsAreActiveOnlyWithinTheirRanges) {
    json actor_track = {
        {"type", "activation"}, {"path", "Set/Actor"}, {"ranges", {{1.0, 2.0}, {3.0, 4.0}}}};
    load({{"duration", 5}, {"tracks", json::array({actor_track})}});
    director->play();
    // No run has happened yet, so play itself must apply the state for time 0.
    EXPECT_FALSE(actor->active_self()) << "off from the first frame, before its first range";
    struct At {
        float t;
        bool on;
    };
    float now = 0;
    for (At at :
         {At{0.5f, false}, At{1.5f, true}, At{2.5f, false}, At{3.5f, true}, At{5.0f, false}}) {
        // run takes a step, not a target time, so the rows must be in rising order: going from 0.5
        // to 1.5 runs 1.0. The last row is off because the second range closes at 4, short of the
        // duration of 5.
        run(at.t - now);
        now = at.t;
        EXPECT_EQ(actor->active_self(), at.on) << "at " << at.t;
    }
}

TEST_F(Cutscene, DrivesAnimatorsPathsCamerasAndSubtitles) {
    Object* cam_a = world.create_object("CamA", scene);
    Object* cam_b = world.create_object("CamB", scene);
    auto* caption = world.create_object("Subtitle", scene)->add_component<Caption>();
    json states = {{"states", {{{"name", "Idle"}}, {{"name", "Wave"}}}}};
    Animator* mom = animated("Mom", controller(states), set);
    load({{"duration", 4},
          {"tracks",
           {{{"type", "animation"}, {"path", "Set/Mom"}, {"cues", {{0.0, "Idle"}, {2.0, "Wave"}}}},
            {{"type", "transform"},
             {"path", "Set/Actor"},
             {"position", {{0, {0, 0, 0}}, {2, {10, 0, 0}}}},
             {"rotation", {{0, {0, 0, 0}}, {2, {0, 90, 0}}}}},
            {{"type", "camera"}, {"shots", {{0.0, 2.0, "CamA"}, {2.0, 4.0, "CamB"}}}},
            {{"type", "subtitle"},
             {"path", "Subtitle"},
             {"component", "Caption"},
             {"lines", {{0.5, 1.5, "Good morning!"}, {2.5, 4.0, "Let's go."}}}}}}});
    director->play();
    // One row holds the full expected state of every track at the absolute time t.
    struct At {
        float t;
        const char* state;
        float x;
        float yaw;
        bool cam_a, cam_b;
        const char* text;
    };
    float now = 0;
    // At 1.0 the transform is halfway between its keys: x is 5 of 10 and yaw 45 of 90. At 2.0 one
    // shot ends as the other starts, and the later one wins. The row at 5.0 is past the duration
    // of 4 and repeats the state at 3.0, as everything holds, the last subtitle included.
    for (At at : {At{0.0f, "Idle", 0, 0, true, false, ""},
                  At{1.0f, "Idle", 5, 45, true, false, "Good morning!"},
                  At{2.0f, "Wave", 10, 90, false, true, ""},
                  At{3.0f, "Wave", 10, 90, false, true, "Let's go."},
                  At{5.0f, "Wave", 10, 90, false, true, "Let's go."}}) {
        run(at.t - now);
        now = at.t;
        EXPECT_EQ(mom->current_state(), at.state) << "at " << at.t;
        // The tolerances allow for frame stepping: x moves 5 units a second, so 0.3 is about 0.06
        // seconds of travel.
        EXPECT_NEAR(actor->local_position().x, at.x, 0.3f) << "at " << at.t;
        EXPECT_NEAR(actor->local_euler().y, at.yaw, 2.0f) << "at " << at.t;
        EXPECT_EQ(cam_a->active_self(), at.cam_a) << "at " << at.t;
        EXPECT_EQ(cam_b->active_self(), at.cam_b) << "at " << at.t;
        EXPECT_EQ(caption->text, at.text) << "at " << at.t;
    }
    // The caption is cleared at 1.5, between the lines. The second line reaches the duration, so
    // no fourth event clears it.
    auto texts = events("text");
    ASSERT_EQ(texts.size(), 3u);  // line, "", line: one event per change
    EXPECT_EQ(texts[0]["text"], "Good morning!");
    EXPECT_EQ(texts[0]["path"], "/Scene/Subtitle");
    EXPECT_EQ(texts[1]["text"], "");
}

TEST_F(Cutscene, PlaysOnAwakeWhenAskedAndTracksMissingObjectsDoNoHarm) {
    // Created unborn so that the timeline and playOnAwake are in place before bring_to_life wakes
    // the component and starts playback.
    Object* holder = world.create_unborn("Holder", scene);
    auto* p = holder->add_component<CutscenePlayer>();
    p->timeline =
        timeline({{"tracks",
                   {{{"type", "activation"}, {"path", "/Scene/EndHook"}, {"ranges", {{0.0, 1.0}}}},
                    {{"type", "activation"}, {"path", "Nowhere"}, {"ranges", {{0.0, 1.0}}}}}}});
    p->playOnAwake = true;
    world.bring_to_life(holder);
    EXPECT_TRUE(p->is_playing());
    EXPECT_EQ(actions(), (std::vector<std::string>{"play"}));
    EXPECT_TRUE(end_hook->active_self()) << "absolute paths reach outside the root";
    run(1.5f);
    EXPECT_TRUE(p->at_end());

    // A timeline with nothing in it ends as soon as it starts.
    p->timeline = timeline({{"tracks", json::array()}});
    // The length is 0, so the end is reached within play itself, with no run needed.
    p->play();
    EXPECT_TRUE(p->at_end());
    EXPECT_EQ(actions(), (std::vector<std::string>{"play", "end", "play", "end"}));
}

// A malformed timeline, with what as the source of its test name and message as a fragment the
// error must contain, not the full text.
struct BadTimeline {
    const char* what;
    json j;
    const char* message;
};

class TimelineErrors : public ::testing::TestWithParam<BadTimeline> {};

TEST_P(TimelineErrors, NameTheProblem) {
    // This suite has no SetUp to register the classes, and the subtitle case refers to one of
    // them, Tint.
    register_test_classes();
    std::string error;
    EXPECT_FALSE(Timeline::from_json(GetParam().j, &error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Wraps a single track in a list, since "tracks" must be one even for a single entry.
json track(json t) {
    return {{"tracks", {t}}};
}

// A case should break one rule only, so that its message can't come from another check. The
// negative duration has an empty track list, for instance, which is accepted by itself in the
// play-on-awake test.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineErrors,
    ::testing::Values(
        BadTimeline{"no tracks", json::object(), "list of \"tracks\""},
        BadTimeline{"unknown type", track({{"type", "audio"}}), "unknown type"},
        BadTimeline{"range backwards",
                    track({{"type", "activation"}, {"path", "A"}, {"ranges", {{2, 1}}}}),
                    "start <= end"},
        BadTimeline{"bad end state",
                    track({{"type", "activation"}, {"path", "A"}, {"at_end", "on"}}), "\"at_end\""},
        BadTimeline{"activation without path", track({{"type", "activation"}}), "needs \"path\""},
        BadTimeline{"cues out of order",
                    track({{"type", "animation"}, {"path", "A"}, {"cues", {{2, "B"}, {1, "A"}}}}),
                    "time order"},
        BadTimeline{"transform without keys", track({{"type", "transform"}, {"path", "A"}}),
                    "needs \"position\" or \"rotation\""},
        BadTimeline{"shot without camera", track({{"type", "camera"}, {"shots", {{0, 1}}}}),
                    "camera path"},
        BadTimeline{"subtitle on a class without text",
                    track({{"type", "subtitle"},
                           {"path", "S"},
                           {"component", "Tint"},
                           {"lines", json::array()}}),
                    "no string field"},
        BadTimeline{"negative duration", json{{"duration", -1}, {"tracks", json::array()}},
                    "\"duration\""}),
    [](const auto& param_info) {
        // Test names may hold only letters, digits and underscores and must be unique, so "range
        // backwards" becomes "range_backwards" and two cases can't share a description. The cast
        // matters because isalnum is undefined for negative char values.
        std::string n;
        for (char ch : std::string(param_info.param.what))
            n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

}  // namespace
}  // namespace zd::test
