/*
 * Drives the animator through small worlds, mostly made by AnimWorld, and checks what reaches the
 * animated objects, the components and the event trace. Most tests build a controller from inline
 * JSON, give it to an Animator, run frames of 0.05 s, and then read a transform or a component
 * field. Clip values are chosen so that a position or number tells which state is playing and how
 * far it has come. Curve sampling and the loader's error texts are tested without a world. The Rig
 * tests instead run two equal worlds side by side and compare their poses bit by bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

#include "anim_fixture.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace zd::test {
namespace {

using nlohmann::json;
// Passed to play as a start time, with a sign that agrees with the playing direction: -kInf goes
// with s = -1 and kInf with s = 1.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The fade panel as the game drives it, from the shipped content file.
class FadePanel : public ::testing::Test, public AnimWorld {
  protected:
    // The panel and its components are made afresh for each test. A failed ASSERT here is fatal,
    // so gtest skips the test body and the null pointers below are not used.
    void SetUp() override {
        auto c = controller(content_file("animators/fade.json"));
        ASSERT_TRUE(c);
        panel = world.create_object("Fading");
        image = panel->add_component<PanelImage>();
        anim = panel->add_component<Animator>();
        anim->controller = c;
    }
    float alpha() const { return image->color.a; }

    Object* panel = nullptr;
    PanelImage* image = nullptr;
    Animator* anim = nullptr;
};

TEST_F(FadePanel, FadesInThenOutOnTheBool) {
    // To fade in: "FadeOut" false and play "Fade In" (the screen goes dark).
    anim->set_bool("FadeOut", false);
    anim->play("Fade In", -1, 0);
    // No frame has run since play, and a new PanelImage has an alpha of 1. Reading 0 here shows
    // that play itself writes the first pose of the state instead of leaving it to the next frame.
    EXPECT_FLOAT_EQ(alpha(), 0);
    struct At {
        float after;  // seconds run since the last check
        float alpha;
        const char* state;
    };
    // The waits add up: the checks fall at 0.5, 1 and 2 s after play. The last one shows that the
    // finished state holds its end value and does not loop or leave. The tolerance of 0.06 is a
    // little over one frame's change, since alpha rises by 0.05 in a 0.05 s frame.
    for (At at : {At{0.5f, 0.5f, "Fade In"}, At{0.5f, 1, "Fade In"}, At{1.0f, 1, "Fade In"}}) {
        run(at.after);
        EXPECT_NEAR(alpha(), at.alpha, 0.06f);
        EXPECT_EQ(anim->current_state(), at.state);
    }
    // To fade out: "FadeOut" true; the panel goes clear and stays clear.
    anim->set_bool("FadeOut", true);
    run(AnimWorld::kFrame);
    EXPECT_EQ(anim->current_state(), "Fade Out");
    // One frame after the bool is set, the new state is already current but the panel is still
    // nearly opaque, so the fade starts from full and does not jump to clear.
    EXPECT_GT(alpha(), 0.9f);
    run(0.35f);
    // Eight frames, about 0.4 s, have passed since the bool was set: one above and seven here.
    EXPECT_NEAR(alpha(), 0.5f, 0.08f);
    run(1.0f);
    EXPECT_FLOAT_EQ(alpha(), 0);
    EXPECT_EQ(image->color.r, 0);  // only the alpha is animated: the panel stays black
}

TEST_F(FadePanel, FadesInAgainAfterAFadeOutEvenWhenTheBoolIsClearedAfterPlaying) {
    run(1.2f);
    anim->set_bool("FadeOut", true);
    run(1.0f);
    ASSERT_FLOAT_EQ(alpha(), 0);
    // The train ride plays first and clears the bool second, in one step.
    anim->play("Fade In");
    // FadeOut is still true when play is called. Both calls come before the next frame, so the
    // transitions must be looked at in the frame and not inside play; otherwise the old value
    // would send the panel straight back to "Fade Out".
    anim->set_bool("FadeOut", false);
    run(0.5f);
    EXPECT_EQ(anim->current_state(), "Fade In");
    EXPECT_NEAR(alpha(), 0.5f, 0.06f);
    run(1.5f);
    EXPECT_FLOAT_EQ(alpha(), 1);
}

TEST_F(FadePanel, StandsStillWhileTheGameIsFrozen) {
    run(0.5f);
    float before = alpha();
    world.set_time_scale(0);
    run(2.0f);
    // The 40 frames above still run, but with scaled time at 0 they must not move the clip. After
    // the scale returns to 1 the fade goes on from the same place, so half a second more adds
    // about 0.5 to the alpha.
    EXPECT_FLOAT_EQ(alpha(), before);
    world.set_time_scale(1);
    run(0.5f);
    EXPECT_GT(alpha(), before + 0.4f);
}

// A train on a back-and-forth track: state "a" runs x from 0 to 10 over 2 s,
// its direction set by the float "s".
json train_controller() {
    // In these nested braces nlohmann makes an object when each element is a pair that starts with
    // a string, and an array otherwise; that is why a key list such as {{0, 0}, {2, 10}} stays a
    // list of time and value pairs. Neither clip gives a length, so the last key sets it: 2 s for
    // "a" and 1 s for "b". The ranges 0 to 10 and 100 to 110 do not overlap, so x alone tells
    // which state wrote it.
    return {{"parameters", {{{"name", "s"}, {"type", "float"}, {"default", 1.0}}}},
            {"states",
             {{{"name", "a"},
               {"speed_param", "s"},
               {"clip", {{"tracks", {{{"property", "position.x"}, {"keys", {{0, 0}, {2, 10}}}}}}}}},
              {{"name", "b"},
               {"speed_param", "s"},
               {"clip",
                {{"tracks", {{{"property", "position.x"}, {"keys", {{0, 100}, {1, 110}}}}}}}}}}}};
}

TEST(AnimatorPlay, InfiniteStartTimeResumesFromTheHaltedPointInTheNewDirection) {
    AnimWorld w;
    Animator* a = w.animated("Train", controller(train_controller()));
    Object& train = a->object();
    a->play("a", 0, 0);
    w.run(1.0f);
    // "a" moves 5 units a second, so 1 s brings it to 5. The tolerance of 0.3 allows for about one
    // frame, which is 0.25 units.
    ASSERT_NEAR(train.local_position().x, 5, 0.3f);

    // Track end: halt, flip the direction, resume later.
    a->set_speed(0);
    w.run(1.0f);
    EXPECT_NEAR(train.local_position().x, 5, 0.3f);
    float halted = train.local_position().x;
    // Counted after the first start, so that the check at the end sees just the events that the
    // resumes below might add.
    std::size_t starts = w.events("anim").size();

    struct Resume {
        float s;
        int layer;  // as the game passes it: 1 (no such layer here) or -1
        float start;
        float dx;  // expected movement over 0.5 s
    };
    // Each round starts where the last one halted: 5 goes back to 2.5, forward to 5, and back to
    // 2.5 again, at 5 units a second for 0.5 s. Both signs of infinity are met, and a layer number
    // the controller does not have must work like -1.
    for (Resume r :
         {Resume{-1, -1, -kInf, -2.5f}, Resume{1, 1, kInf, 2.5f}, Resume{-1, -1, -kInf, -2.5f}}) {
        a->set_speed(0);
        a->set_float("s", r.s);
        a->play("a", r.layer, r.start);
        // Read before any frame runs and while the speed is 0, so a jump to either end made by
        // play itself would show here. The direction comes from s, not from the speed, which is
        // raised only afterwards.
        EXPECT_FLOAT_EQ(train.local_position().x, halted) << "playing at infinity must not jump";
        a->set_speed(1);
        w.run(0.5f);
        EXPECT_NEAR(train.local_position().x, halted + r.dx, 0.3f) << "s = " << r.s;
        halted = train.local_position().x;
    }
    EXPECT_EQ(w.events("anim").size(), starts) << "resuming is not a new start";
}

TEST(AnimatorPlay, AnotherStateAtInfinityStartsAtTheEndItPlaysFrom) {
    AnimWorld w;
    Animator* a = w.animated("Train", controller(train_controller()));
    a->set_float("s", -1);
    a->play("b", -1, -kInf);
    // The animator is not in "b" yet, so there is no halted point to resume from. Playing
    // backwards, the state begins at its last key: x is 110 and the normalized time is 1. Half a
    // second at 10 units a second then takes it down to 105.
    EXPECT_FLOAT_EQ(a->object().local_position().x, 110);
    EXPECT_FLOAT_EQ(a->normalized_time(), 1);
    w.run(0.5f);
    EXPECT_NEAR(a->object().local_position().x, 105, 0.3f);
    // A finite start time restarts the state where asked.
    a->play("b", 0, 0.2f);
    EXPECT_FLOAT_EQ(a->object().local_position().x, 102);
}

TEST(AnimatorPlay, UnknownStateOrMissingControllerChangesNothing) {
    AnimWorld w;
    Animator* a = w.animated("Train", controller(train_controller()));
    // The start time is a fraction of the clip, not seconds: 0.5 of the 2 s clip is 1 s, which
    // gives x = 5. Read as seconds it would give 2.5.
    a->play("a", 0, 0.5f);
    a->play("nope");
    EXPECT_EQ(a->current_state(), "a");
    EXPECT_FLOAT_EQ(a->object().local_position().x, 5);

    // An Animator without a controller must take play, parameter calls and frames without effect:
    // its state name stays empty and an unknown bool reads as false.
    Animator* bare = w.animated("Bare", nullptr);
    bare->play("a");
    bare->set_bool("x", true);
    w.run(0.1f);
    EXPECT_EQ(bare->current_state(), "");
    EXPECT_FALSE(bare->get_bool("x"));
}

// Idle <-> Walk on a bool, any state -> Hurt on a trigger, Hurt -> Idle when it ends.
json walker_controller() {
    // Makes a clip with one key, which holds the child "Body" at a fixed x. Idle gives 0, Walk 1
    // and Hurt 2, so the position shows which clip is being written. The path is looked up from
    // the animator's own object, so a test must make a child called "Body" to see it.
    auto clip = [](float x) {
        return json{
            {"tracks", {{{"path", "Body"}, {"property", "position.x"}, {"keys", {{0, x}}}}}}};
    };
    // Idle and Walk name their clips from the "clips" table, while Hurt carries this object in
    // place. Its length of 0.5 s is what makes the exit time of 1.0, one full pass, come after
    // half a second.
    json hurt = clip(2);
    hurt["length"] = 0.5;
    // The two conditions from Idle to Walk must both hold: iswalking true and tired below 0.5. The
    // trigger condition has no "is", unlike the bool ones.
    return {
        {"parameters",
         {{{"name", "iswalking"}, {"type", "bool"}},
          {{"name", "Hit"}, {"type", "trigger"}},
          {{"name", "tired"}, {"type", "float"}, {"default", 0.0}}}},
        {"clips", {{"idle", clip(0)}, {"walk", clip(1)}, {"hurt", clip(2)}}},
        {"states",
         {{{"name", "Idle"}, {"clip", "idle"}},
          {{"name", "Walk"}, {"clip", "walk"}},
          {{"name", "Hurt"}, {"clip", hurt}}}},
        {"transitions",
         {{{"from", "Idle"},
           {"to", "Walk"},
           {"when",
            {{{"param", "iswalking"}, {"is", true}},
             {{"param", "tired"}, {"op", "<"}, {"value", 0.5}}}}},
          {{"from", "Walk"}, {"to", "Idle"}, {"when", {{{"param", "iswalking"}, {"is", false}}}}},
          {{"any", true}, {"to", "Hurt"}, {"when", {{{"param", "Hit"}}}}},
          {{"from", "Hurt"}, {"to", "Idle"}, {"exit_time", 1.0}}}}};
}

TEST(AnimatorTransitions, FollowConditionsOnParameters) {
    AnimWorld w;
    auto c = controller(walker_controller());
    ASSERT_TRUE(c);
    Animator* a = w.animated("Doctor", c);
    Object* body = w.world.create_object("Body", &a->object());
    w.run(0.1f);
    ASSERT_EQ(a->current_state(), "Idle");

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* state;  // after two frames
        float x;
    };
    // The steps share one animator, so each starts from the state the one before it left, and
    // their order matters. With tired at 0.9 the walk is refused although iswalking is true.
    // Lowering it to 0.1 is then enough to start walking, since the bool is still set. The last
    // step changes nothing and looks again while Hurt, 0.5 s long, is still playing.
    std::vector<Step> steps = {
        {"walk", [&] { a->set_bool("iswalking", true); }, "Walk", 1},
        {"stop", [&] { a->set_bool("iswalking", false); }, "Idle", 0},
        {"too tired to walk",
         [&] {
             a->set_float("tired", 0.9f);
             a->set_bool("iswalking", true);
         },
         "Idle", 0},
        {"rested", [&] { a->set_float("tired", 0.1f); }, "Walk", 1},
        {"hit from any state", [&] { a->set_trigger("Hit"); }, "Hurt", 2},
        {"trigger used up: no second hurt", [] {}, "Hurt", 2},
    };
    for (auto& s : steps) {
        s.act();
        w.run(2 * AnimWorld::kFrame);
        EXPECT_EQ(a->current_state(), s.state) << s.what;
        EXPECT_FLOAT_EQ(body->local_position().x, s.x) << s.what;
    }
    // Hurt returns to Idle once it has played to its end (0.5 s), and then walks on.
    w.run(0.6f);
    // Hurt ends within the 0.6 s and goes to Idle. There iswalking is still true and tired is 0.1,
    // so Walk follows at once.
    EXPECT_EQ(a->current_state(), "Walk");
    std::vector<std::string> states;
    for (auto& e : w.events("anim")) states.push_back(e["state"]);
    // The event list also catches the short Idle between Hurt and Walk, which the checks by state
    // name cannot see, and would show a second Hurt if the trigger had stayed set.
    EXPECT_EQ(states,
              (std::vector<std::string>{"Idle", "Walk", "Idle", "Walk", "Hurt", "Idle", "Walk"}));
}

// A layer whose transitions cannot fire stops looking at them only until a
// parameter changes (on any layer's account) or another state starts.
TEST(AnimatorTransitions, AreLookedAtAgainWhenAParameterChangesOrAStateStarts) {
    AnimWorld w;
    // Builds one transition on the bool "Go", which fires when the bool equals `on`.
    auto go = [](const char* from, const char* to, bool on) {
        return json{{"from", from}, {"to", to}, {"when", {{{"param", "Go"}, {"is", on}}}}};
    };
    json j = {
        {"parameters", {{{"name", "Go"}, {"type", "bool"}}, {{"name", "Level"}, {"type", "int"}}}},
        {"layers",
         {{{"name", "Body"},
           {"states", {{{"name", "Idle"}}, {{"name", "Run"}}, {{"name", "Rest"}}}},
           {"transitions",
            {go("Idle", "Run", true), go("Run", "Idle", false), go("Rest", "Run", true)}}},
          {{"name", "Face"},
           {"states", {{{"name", "Calm"}}, {{"name", "Alert"}}}},
           {"transitions",
            {{{"from", "Calm"},
              {"to", "Alert"},
              {"when", {{{"param", "Level"}, {"op", ">"}, {"value", 2}}}}}}}}}}};
    Animator* a = w.animated("Runner", controller(j));
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* body;  // the states after two frames
        const char* face;
    };
    // Level = 3 passes the test "> 2" on the Face layer while Body stays put, so a change meant
    // for one layer must not disturb the other. In "rest while go holds" no parameter changes:
    // play starts Rest, Go is still true from the step before, and the start of the state alone
    // must make the layer look at its transitions again and move on to Run.
    const Step steps[] = {
        {"nothing asked", [] {}, "Idle", "Calm"},
        {"a number on the other layer", [&] { a->set_int("Level", 3); }, "Idle", "Alert"},
        {"go", [&] { a->set_bool("Go", true); }, "Run", "Alert"},
        {"rest while go holds", [&] { a->play("Rest"); }, "Run", "Alert"},
        {"stop", [&] { a->set_bool("Go", false); }, "Idle", "Alert"},
    };
    for (const Step& s : steps) {
        s.act();
        w.run(2 * AnimWorld::kFrame);
        EXPECT_EQ(a->current_state(0), s.body) << s.what;
        EXPECT_EQ(a->current_state(1), s.face) << s.what;
    }
}

// A bool that asks for a one-shot state is used up as that state starts, so
// the state plays once and the machine goes back; a bad "clears" is refused.
TEST(AnimatorTransitions, AStateClearsTheBoolsItNames) {
    AnimWorld w;
    // The transition to Attack comes from any state and asks for the bool to be true. If the bool
    // stayed set, the machine would be sent to Attack again after going back to Idle; "clears"
    // turns it off as the state starts. Keep is not named there, so it must keep its value.
    json j = {
        {"parameters", {{{"name", "Attack"}, {"type", "bool"}}, {{"name", "Keep"}, {"type", "bool"}}}},
        {"states", {{{"name", "Idle"}}, {{"name", "Attack"}, {"clears", {"Attack"}}}}},
        {"transitions",
         {{{"any", true}, {"to", "Attack"}, {"when", {{{"param", "Attack"}, {"is", true}}}}},
          {{"from", "Attack"}, {"to", "Idle"}, {"exit_time", 1.0}}}}};
    Animator* a = w.animated("Ooze", controller(j));
    w.run(0.1f);
    a->set_bool("Attack", true);
    a->set_bool("Keep", true);
    w.run(2 * AnimWorld::kFrame);
    EXPECT_EQ(a->current_state(), "Attack");
    EXPECT_FALSE(a->get_bool("Attack"));
    EXPECT_TRUE(a->get_bool("Keep"));
    w.run(1.1f);  // a state without a clip lasts a second
    EXPECT_EQ(a->current_state(), "Idle");

    // Three ways to be refused: a list naming a parameter that does not exist, a list naming one
    // that exists but is a float (added just below), and a bare string where a list is needed. The
    // error must mention "clears" in each case.
    for (json bad : {json{"Nope"}, json{"Speed"}, json("Attack")}) {
        json k = j;
        k["parameters"].push_back({{"name", "Speed"}, {"type", "float"}});
        k["states"][1]["clears"] = bad;
        std::string error;
        EXPECT_FALSE(AnimatorController::from_json(k, &error)) << bad.dump();
        EXPECT_NE(error.find("clears"), std::string::npos) << error;
    }
}

TEST(AnimatorTransitions, CrossFadeBlendsNumbersOverItsDuration) {
    AnimWorld w;
    // Both clips hold a constant, 0 and 10, so the amount read back is ten times the blend weight.
    // Halfway through the 1 s transition it is about 5.
    json j = {
        {"parameters", {{{"name", "go"}, {"type", "bool"}}}},
        {"states",
         {{{"name", "A"},
           {"clip",
            {{"tracks", {{{"component", "Tint"}, {"field", "amount"}, {"keys", {{0, 0}}}}}}}}},
          {{"name", "B"},
           {"clip",
            {{"tracks", {{{"component", "Tint"}, {"field", "amount"}, {"keys", {{0, 10}}}}}}}}}}},
        {"transitions",
         {{{"from", "A"},
           {"to", "B"},
           {"duration", 1.0},
           {"when", {{{"param", "go"}, {"is", true}}}}}}}};
    Object* o = w.world.create_object("Lamp");
    auto* tint = o->add_component<Tint>();
    auto* a = o->add_component<Animator>();
    a->controller = controller(j);
    w.run(0.1f);
    a->set_bool("go", true);
    w.run(0.5f);
    EXPECT_TRUE(a->is_in_transition());
    // The amount changes by 0.5 in a frame, so the tolerance of 1 allows for two frames. Once the
    // transition is over, the value must be B's 10 with nothing of A left in it.
    EXPECT_NEAR(tint->amount, 5, 1.0f);
    w.run(1.0f);
    EXPECT_FALSE(a->is_in_transition());
    EXPECT_FLOAT_EQ(tint->amount, 10);
}

TEST(AnimatorEvents, StateStartsAndParameterChangesWithTheObjectPath) {
    AnimWorld w;
    Object* root = w.world.create_object("Zoo");
    Animator* a = w.animated("Doctor", controller(walker_controller()), root);
    w.world.create_object("Body", &a->object());
    w.run(0.1f);
    a->set_bool("iswalking", true);
    a->set_bool("iswalking", true);  // no change, no event
    a->set_float("tired", 0.25f);
    a->set_trigger("Hit");
    a->set_bool("nope", true);  // unknown: ignored
    // Read without running another frame, so the setters must have written their events at once.
    // Three of the five calls count: iswalking, tired and Hit.
    auto params = w.events("param");
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0]["path"], "/Zoo/Doctor");
    EXPECT_EQ(params[0]["name"], "iswalking");
    EXPECT_EQ(params[0]["value"], true);
    // 0.25 has an exact value as a float and as a double, so plain equality holds after the
    // conversion to JSON.
    EXPECT_EQ(params[1]["value"], 0.25);
    EXPECT_EQ(params[2]["name"], "Hit");
    auto anims = w.events("anim");
    ASSERT_FALSE(anims.empty());
    EXPECT_EQ(anims[0]["path"], "/Zoo/Doctor");
    EXPECT_EQ(anims[0]["state"], "Idle");
}

TEST(Animator, StartsOverWhenItsObjectIsShownAgain) {
    AnimWorld w;
    Animator* a = w.animated("Doctor", controller(walker_controller()));
    w.world.create_object("Body", &a->object());
    // The starting values are texts of the form name=value, set before the first frame. "nope" is
    // no parameter of the controller, and "maybe" is not a bool, so iswalking keeps its default of
    // false.
    a->parameters = {"tired=0.75", "nope=1", "iswalking=maybe"};  // the last two are ignored
    w.run(0.1f);
    EXPECT_FLOAT_EQ(a->get_float("tired"), 0.75f);
    EXPECT_FALSE(a->get_bool("iswalking"));
    a->set_bool("iswalking", true);
    a->set_float("tired", 0);
    w.run(0.1f);
    ASSERT_EQ(a->current_state(), "Walk");
    a->object().set_active(false);
    a->object().set_active(true);
    // No frame runs after the object is shown, so the restart happens within set_active. It drops
    // the Walk state and the values set by calls. The 0.75 checked below differs both from the
    // controller's default of 0 and from the 0 set during play, so it can only come from the
    // parameters list.
    EXPECT_EQ(a->current_state(), "Idle");
    EXPECT_FALSE(a->get_bool("iswalking"));
    EXPECT_FLOAT_EQ(a->get_float("tired"), 0.75f);  // the scene's starting value
}

TEST(AnimatorClips, WriteTransformsFieldsAndAssetsOfChildrenByName) {
    AnimWorld w;
    std::map<std::string, std::shared_ptr<Skin>> skins = {{"m/red", std::make_shared<Skin>()},
                                                          {"m/blue", std::make_shared<Skin>()}};
    // Called for each asset key with the kind that the field's asset type declares, here
    // "material" from Skin. An unknown name gives null and an error text.
    AssetLoader load = [&](std::string_view kind, const json& ref,
                           std::string& error) -> std::shared_ptr<Asset> {
        EXPECT_EQ(kind, "material");
        auto it = skins.find(ref.get<std::string>());
        if (it == skins.end()) error = "no such material";
        return it == skins.end() ? nullptr : it->second;
    };
    // One 2 s looping clip mixes the kinds of track. Numbers, vectors, rotations and colours blend
    // between keys, while bools, assets and tracks marked "step" hold a key until the next one.
    // "enabled" is accepted as a field although Tint does not describe it, and "Arm/Hand" reaches
    // a grandchild.
    json j = {
        {"states",
         {{{"name", "Show"},
           {"clip",
            {{"length", 2},
             {"loop", true},
             {"tracks",
              {{{"path", "Arm/Hand"},
                {"property", "rotation"},
                {"keys", {{0, {0, 0, 0}}, {1, {0, 90, 0}}}}},
               {{"path", "Arm"}, {"property", "scale"}, {"keys", {{0, {1, 1, 1}}, {1, {2, 2, 2}}}}},
               {{"path", "Lamp"},
                {"component", "Tint"},
                {"field", "color"},
                {"keys", {{0, "#ff0000"}, {1, {0, 0, 1, 0.5}}}}},
               {{"path", "Lamp"},
                {"component", "Tint"},
                {"field", "lit"},
                {"keys", {{0, false}, {0.5, true}}}},
               {{"path", "Lamp"},
                {"component", "Tint"},
                {"field", "enabled"},
                {"keys", {{0, true}, {1.5, false}}}},
               {{"path", "Lamp"},
                {"property", "position"},
                {"step", true},
                {"keys", {{0, {0, 0, 0}}, {1, {4, 0, 0}}}}},
               {{"path", "Lamp"},
                {"component", "Body"},
                {"field", "material"},
                {"keys", {{0, "m/red"}, {1, "m/blue"}}}}}}}}}}}};
    Animator* a = w.animated("Stage", controller(j, load));
    Object& stage = a->object();
    Object* arm = w.world.create_object("Arm", &stage);
    Object* hand = w.world.create_object("Hand", arm);
    Object* lamp = w.world.create_object("Lamp", &stage);
    auto* tint = lamp->add_component<Tint>();
    auto* body = lamp->add_component<Body>();

    // A quarter of the loop, halfway between the keys at 0 and 1 s: 45 degrees, scale 1.5, red
    // 0.5. The text "#ff0000" has an alpha of 1 and the second key 0.5, so the alpha is 0.75.
    w.run(0.5f);
    EXPECT_NEAR(hand->local_euler().y, 45, 1);
    EXPECT_NEAR(arm->local_scale().x, 1.5f, 0.05f);
    EXPECT_NEAR(tint->color.r, 0.5f, 0.05f);
    EXPECT_NEAR(tint->color.a, 0.75f, 0.05f);
    EXPECT_TRUE(tint->lit);
    EXPECT_FLOAT_EQ(lamp->local_position().x, 0);  // stepped key: holds until the next
    EXPECT_EQ(body->material, skins["m/red"]);
    // Now at about 1.1 s, just past the keys at 1 s, so the stepped position and the material have
    // both switched.
    w.run(0.6f);
    EXPECT_FLOAT_EQ(lamp->local_position().x, 4);
    EXPECT_EQ(body->material, skins["m/blue"]);
    w.run(0.5f);
    // At about 1.6 s, after the key at 1.5 s that turns the component off. The animator must go on
    // writing to it while it is disabled, or the loop could not turn it on again below.
    EXPECT_FALSE(tint->enabled());
    w.run(0.5f);  // looped round to the start
    EXPECT_TRUE(tint->enabled());
    EXPECT_EQ(body->material, skins["m/red"]);
}

TEST(AnimatorClips, MissingTargetsAreSkippedAndFoundOnceTheyExist) {
    AnimWorld w;
    json j = {{"states",
               {{{"name", "S"},
                 {"clip",
                  {{"tracks",
                    {{{"path", "Later"}, {"property", "position.y"}, {"keys", {{0, 3}}}}}}}}}}}};
    Animator* a = w.animated("Root", controller(j));
    w.run(0.1f);  // nothing to write to yet
    Object* later = w.world.create_object("Later", &a->object());
    w.run(0.1f);
    // The track has a single key, so its value does not change between frames. The write must
    // therefore come from finding the new object, which means that an earlier failed search may
    // not be kept as a lasting answer.
    EXPECT_FLOAT_EQ(later->local_position().y, 3);
}

// A pose that holds still is not written again each frame, yet whatever else
// moves its target in between is put back on the next frame.
TEST(AnimatorClips, AHeldPoseIsPutBackAfterSomethingElseMovesItsTarget) {
    struct Case {
        const char* name;
        json tracks;
        vec3 euler, position, scale;  // the held pose
        // Moves what the tracks key; angles and components no track keys
        // stay as the scene left them, so the edit keeps those at the pose.
        std::function<void(Object&)> edit;
    };
    // In the second case no track keys the z angle, so the edit leaves it at 0; likewise in the
    // third the edit leaves x and z of the position alone. Changing those would break the expected
    // pose, as nothing puts them back.
    const Case cases[] = {
        {"whole rotation",
         {{{"property", "rotation"}, {"keys", {{0, {10, 20, 30}}}}}},
         {10, 20, 30},
         {0, 0, 0},
         {1, 1, 1},
         [](Object& o) { o.set_local_euler({5, 5, 5}); }},
        {"two angles of one rotation",
         {{{"property", "rotation.x"}, {"keys", {{0, 15}}}},
          {{"property", "rotation.y"}, {"keys", {{0, 40}}}}},
         {15, 40, 0},
         {0, 0, 0},
         {1, 1, 1},
         [](Object& o) { o.set_local_euler({5, 5, 0}); }},
        {"position and scale",
         {{{"property", "position.y"}, {"keys", {{0, 2}}}},
          {{"property", "scale"}, {"keys", {{0, {3, 3, 3}}}}}},
         {0, 0, 0},
         {0, 2, 0},
         {3, 3, 3},
         [](Object& o) {
             o.set_local_position({0, 7, 0});
             o.set_local_scale({0.5f, 0.5f, 0.5f});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimWorld w;
        json j = {{"states", {{{"name", "Hold"}, {"clip", {{"tracks", c.tracks}}}}}}};
        Animator* a = w.animated("Puppet", controller(j));
        Object& o = a->object();
        auto expect_pose = [&] {
            // A quaternion and its negative are the same rotation, so the absolute value of the
            // dot product is compared with 1.
            const quat want = euler_degrees(c.euler);
            EXPECT_NEAR(std::abs(glm::dot(o.local_rotation(), want)), 1, 1e-5f);
            EXPECT_NEAR(glm::distance(o.local_position(), c.position), 0, 1e-5f);
            EXPECT_NEAR(glm::distance(o.local_scale(), c.scale), 0, 1e-5f);
        };
        // Three frames first, so that the pose is already settled and held when the edit comes. A
        // single frame after the edit must then be enough to restore it.
        w.run(3 * AnimWorld::kFrame);
        expect_pose();
        c.edit(o);
        w.run(AnimWorld::kFrame);
        expect_pose();
    }
}

// The physics world keeps its own copy of collider sizes and looks at them
// again only after a write it hears of: the animator's writes must be heard.
TEST(AnimatorClips, AnAnimatedColliderSizeReachesThePhysicsWorld) {
    AnimWorld w;
    auto& physics = w.world.add_service<PhysicsWorld>();
    // The size along x grows from 1 to 4 in 1 s and then holds, because the clip does not loop.
    json j = {{"states",
               {{{"name", "Grow"},
                 {"clip",
                  {{"length", 1},
                   {"tracks",
                    {{{"component", "BoxCollider"},
                      {"field", "size"},
                      {"keys", {{0, {1, 1, 1}}, {1, {4, 1, 1}}}}}}}}}}}}};
    Animator* a = w.animated("Gate", controller(j));
    auto* box = a->object().add_component<BoxCollider>();
    // Looks with a small box for exactly one body at x. At 0.1 s the collider is about 1.3 wide
    // and does not reach 1.8; at full size it does. If the physics world kept the size it first
    // read, the second look would find nothing.
    auto found_at = [&](float x) { return physics.overlap_box({x, 0, 0}, vec3(0.05f)).size() == 1; };
    w.run(0.1f);
    EXPECT_FALSE(found_at(1.8f));
    w.run(1.2f);
    // Checks the field first, so that a failure tells whether the animator did not write the size
    // or the physics world did not hear of it.
    ASSERT_FLOAT_EQ(box->size.get().x, 4);
    EXPECT_TRUE(found_at(1.8f));
}

// Short curves find their keys by a walk and long ones by halving: both read
// between the two keys around the time, or on a key, or hold the ends.
TEST(Curve, ReadsBetweenTheKeysAroundTheTime) {
    // Key i sits at time i with the value i * i. The steps between keys grow, so reading from the
    // wrong pair gives a wrong number. A quarter past key 2, for example, is 4 + 5 * 0.25 = 5.25.
    for (int n : {1, 2, 3, 5, 8, 9, 12, 40}) {
        SCOPED_TRACE(testing::Message() << n << " keys");
        Curve c;
        for (int i = 0; i < n; ++i) {
            Key k;
            k.t = static_cast<float>(i);
            k.v.n.x = static_cast<float>(i * i);
            c.keys.push_back(k);
        }
        auto at = [&](float t) { return c.sample(t).n.x; };
        // Before the first key the curve holds 0, and after the last it holds (n - 1) squared.
        // With one key both are 0, and the loop below has no pair to check.
        EXPECT_FLOAT_EQ(at(-1), 0);
        EXPECT_FLOAT_EQ(at(static_cast<float>(n) + 1), static_cast<float>((n - 1) * (n - 1)));
        for (int i = 0; i + 1 < n; ++i) {
            EXPECT_FLOAT_EQ(at(static_cast<float>(i)), static_cast<float>(i * i)) << "on key " << i;
            EXPECT_NEAR(at(i + 0.25f), i * i + (2 * i + 1) * 0.25f, 1e-3f) << "after key " << i;
        }
    }
}

// A looping clip's place is the remainder of its time by its length, to the
// bit, also where the time lands on a loop boundary or runs backwards.
TEST(AnimatorClips, ALoopingClipIsWhereTheRemainderOfItsTimeSays) {
    struct Case {
        float length, dt, speed;
    };
    // The lengths and steps are picked for their rounding. 0.25 and 0.125 are exact in binary, so
    // every second step lands right on the boundary; 0.1 and 1/3 are not exact, so the sums drift
    // around it. One case runs backwards from 0.
    for (Case c : {Case{0.1f, 0.1f, 1}, Case{0.3f, 0.1f, 1}, Case{1 / 3.0f, 1 / 60.0f, 1},
                   Case{0.8f, 1 / 60.0f, 1}, Case{0.8f, 0.05f, -1}, Case{0.25f, 0.125f, 1}}) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", dt " << c.dt << ", speed "
                                        << c.speed);
        AnimWorld w;
        // The first key holds 0 and the last 1, so taking the end of the clip for its start, or
        // the other way round, gives a different x.
        json j = {{"states",
                   {{{"name", "Spin"},
                     {"clip",
                      {{"length", c.length},
                       {"loop", true},
                       {"tracks",
                        {{{"property", "position.x"},
                          {"keys", {{0, 0}, {c.length / 3, 5}, {c.length, 1}}}}}}}}}}}};
        auto ctl = controller(j);
        Animator* a = w.animated("Top", ctl);
        // One frame lets the animator start in its own way. After that, play at 0 puts the clip at
        // a known time that agrees with t = 0 below.
        w.run(AnimWorld::kFrame);
        a->set_speed(c.speed);
        a->play("Spin", 0, 0);
        // The expected value is sampled from the controller's own curve, so the comparison is
        // about the time in the loop and not about how curves are read. ctl is kept in a variable
        // for this.
        const Curve& curve = ctl->layers[0].states[0].clip->tracks[0].curve;
        const double len = c.length;
        double t = 0;
        int off = 0;
        for (int i = 0; i < 3000; ++i) {
            // Steps the animator directly instead of through a world frame, so that it gets
            // exactly this dt.
            a->step(c.dt);
            t += static_cast<double>(c.dt) * c.speed;
            // The time is summed and reduced in double and becomes a float just for sampling; a
            // float sum would round differently. fmod keeps the sign of the time, so a negative
            // remainder is moved up by one length: -0.05 in a 0.8 s loop becomes 0.75.
            double at = std::fmod(t, len);
            if (at < 0) at += len;
            const float want = curve.sample(static_cast<float>(at)).n.x;
            // Compared exactly on purpose, with no tolerance. Misses are counted, so that a wrong
            // rule gives one failure per case and not thousands.
            if (a->object().local_position().x != want) ++off;
        }
        EXPECT_EQ(off, 0);
    }
}

// The animator keeps what it found; a target destroyed and made again is
// found again, even while some handle still holds the one that went away.
TEST(AnimatorClips, TargetsMadeAgainAreWrittenInsteadOfTheOnesThatWentAway) {
    AnimWorld w;
    json j = {{"states",
               {{{"name", "Hold"},
                 {"clip",
                  {{"tracks",
                    {{{"path", "Arm"}, {"property", "rotation"}, {"keys", {{0, {0, 30, 0}}}}},
                     {{"path", "Arm"},
                      {"component", "Tint"},
                      {"field", "amount"},
                      {"keys", {{0, 0.5}}}}}}}}}}}};
    Animator* a = w.animated("Stage", controller(j));
    Object* arm = w.world.create_object("Arm", &a->object());
    Tint* tint = arm->add_component<Tint>();
    w.run(0.1f);
    ASSERT_FLOAT_EQ(tint->amount, 0.5f);

    // The handle outlives the component: after the removal it reads as empty, and it stays in
    // scope while a new Tint is added to the same object.
    CompRef<Tint> held = tint;
    arm->remove_component(tint);
    w.run(0.1f);
    ASSERT_TRUE(held.empty());
    // Made first, a stranger's component may well take the old one's place in memory.
    Tint* stranger = w.world.create_object("Stranger")->add_component<Tint>();
    Tint* next = arm->add_component<Tint>();
    w.run(0.1f);
    EXPECT_FLOAT_EQ(next->amount, 0.5f);
    // The stranger's amount is still its default of 0. An animator that went on writing through an
    // old address could have put 0.5 here.
    EXPECT_FLOAT_EQ(stranger->amount, 0);

    // Now the whole object goes, not just a component. The frame in between runs with nothing at
    // the path "Arm"; the new object must then get both its rotation and its Tint field written.
    arm->destroy();
    w.run(0.1f);
    Object* again = w.world.create_object("Arm", &a->object());
    Tint* third = again->add_component<Tint>();
    w.run(0.1f);
    EXPECT_NEAR(std::abs(glm::dot(again->local_rotation(), euler_degrees({0, 30, 0}))), 1, 1e-6f);
    EXPECT_FLOAT_EQ(third->amount, 0.5f);
}

// A rig whose bones nobody watches has its poses written only when someone
// looks. Driven frame by frame through the same events, it must stand
// exactly as a rig whose every bone is watched (so every write happens at
// once), bit for bit, whenever either is looked at.
struct Rig {
    // Owns the objects that the plain pointers below refer to. A test that destroys one of them
    // must not use its pointer again until it has set a new one.
    AnimWorld w;
    Animator* anim = nullptr;
    Object *root = nullptr, *arm = nullptr, *hand = nullptr, *leg = nullptr, *other = nullptr;
    explicit Rig(bool watched) {
        // Walk keys whole values on Arm, Hand and Leg, but just the y of Leg's position, which
        // holds at 2 from 0.7 s until the loop ends. Kick keys nothing except Leg's rotation,
        // which Walk leaves alone, so switching between them changes the set of targets.
        json walk = {{"length", 1},
                     {"loop", true},
                     {"tracks",
                      {{{"path", "Arm"}, {"property", "rotation"}, {"keys", {{0, {0, 0, 0}}, {1, {30, 70, 110}}}}},
                       {{"path", "Arm/Hand"}, {"property", "position"}, {"keys", {{0, {0, 0, 0}}, {1, {1, 2, 3}}}}},
                       {{"path", "Leg"}, {"property", "position.y"}, {"keys", {{0, 0}, {0.7, 2}}}},
                       {{"path", "Leg"}, {"property", "scale"}, {"keys", {{0, {1, 1, 1}}, {1, {2, 3, 4}}}}}}}};
        json kick = {{"length", 2},
                     {"tracks", {{{"path", "Leg"}, {"property", "rotation"}, {"keys", {{0, {0, 0, 0}}, {2, {90, 10, 5}}}}}}}};
        json j = {{"parameters", {{{"name", "kick"}, {"type", "bool"}, {"default", false}}}},
                  {"states", {{{"name", "Walk"}, {"clip", walk}}, {{"name", "Kick"}, {"clip", kick}}}},
                  {"transitions",
                   {{{"from", "Walk"}, {"to", "Kick"}, {"when", {{{"param", "kick"}, {"is", true}}}}},
                    {{"from", "Kick"}, {"to", "Walk"}, {"when", {{{"param", "kick"}, {"is", false}}}}}}}};
        anim = w.animated("Rig", controller(j));
        root = &anim->object();
        // Moves the rig away from the origin, so that world and local positions differ and a
        // mix-up between them shows.
        root->set_local_position({5, 0, 0});
        arm = w.world.create_object("Arm", root);
        hand = w.world.create_object("Hand", arm);
        leg = w.world.create_object("Leg", root);
        // Stands outside the rig and is turned by 45 degrees, to serve as a new parent for bones.
        other = w.world.create_object("Other");
        other->set_local_euler({0, 45, 0});
        if (watched)
            for (Object* o : {arm, hand, leg}) o->watch_moves(true);
    }
};

// World values first: they are what a stale cache would get wrong.
void pose_of(const Object& o, std::vector<float>& out) {
    const vec3 wp = o.position(), p = o.local_position(), s = o.local_scale();
    const quat wq = o.rotation(), q = o.local_rotation();
    // Adds 17 floats for each object: 7 for the world pose and 10 for the local position, scale
    // and rotation.
    out.insert(out.end(), {wp.x, wp.y, wp.z, wq.w, wq.x, wq.y, wq.z, p.x, p.y, p.z, s.x, s.y, s.z, q.w, q.x, q.y, q.z});
}

// Walks the world from its roots, a parent before its children, so two worlds built by the same
// steps give their numbers in the same order. Reading also counts as looking at each bone, so
// calling it early would change what a test about unread poses shows.
std::vector<float> pose_bits(const World& world) {
    std::vector<float> out;
    std::function<void(const Object&)> walk = [&](const Object& o) {
        pose_of(o, out);
        for (std::size_t i = 0; i < o.child_count(); ++i) walk(*o.child(i));
    };
    for (auto& r : world.roots()) walk(*r);
    return out;
}

void expect_same_bits(const std::vector<float>& want, const std::vector<float>& got) {
    ASSERT_EQ(want.size(), got.size());
    // An empty vector's data() may be null, which memcmp must never see.
    if (!want.empty()) {
        // Compares bytes instead of using ==, which would take 0 and -0 for equal.
        EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(float)), 0);
    }
}

TEST(AnimatorClips, PosesNobodyLooksAtAreWrittenAsIfEveryWriteHadHappened) {
    struct Case {
        const char* name;
        // Before each frame: what happens to the rig, and what is looked at
        // right after it (the same in both rigs).
        std::function<void(Rig&, int frame, std::vector<float>& seen)> at;
    };
    // Its path "Hand" starts from Arm, where the second animator is put. It writes only the x of
    // Hand's position, while the rig's own animator writes the whole position of the same bone, so
    // the order of the two writes matters. The case below holds this by reference, so it must live
    // as long as the cases.
    const json wave = {{"states",
                        {{{"name", "Wave"},
                          {"clip",
                           {{"length", 1},
                            {"loop", true},
                            {"tracks", {{{"path", "Hand"}, {"property", "position.x"}, {"keys", {{0, 0}, {1, 9}}}}}}}}}}}};
    const Case cases[] = {
        {"nobody looks until the end", [](Rig&, int, std::vector<float>&) {}},
        {"the whole rig looked at every few frames",
         [](Rig& r, int f, std::vector<float>& seen) {
             if (f % 7 == 0) seen = pose_bits(r.w.world);
         }},
        {"only the hand's place looked at now and then",
         [](Rig& r, int f, std::vector<float>& seen) {
             if (f % 5 == 0) {
                 // A world position also depends on the parents, so the pose owed to Arm must be
                 // counted in although just Hand is asked for.
                 const vec3 p = r.hand->position();
                 seen = {p.x, p.y, p.z};
             }
         }},
        {"something else moves bones, and looks at once",
         [](Rig& r, int f, std::vector<float>& seen) {
             // One move a frame, from frame 10 to 17, through different setters. The relative
             // ones, rotate and translate, start from the current pose, so an owed pose must be
             // written before they act. The two quaternions have unit length, as 0.36 + 0.64 = 1.
             if (f == 10) r.arm->set_local_position({0, 4, 0});
             if (f == 11) r.hand->set_rotation(quat(0.6f, 0.8f, 0, 0));
             if (f == 12) r.leg->set_position({1, 1, 1});
             if (f == 13) r.arm->rotate({0, 20, 0});
             if (f == 14) r.leg->translate({0, 0, 2});
             if (f == 15) r.arm->set_rotation(quat(0.6f, 0, 0.8f, 0));
             if (f == 16) r.arm->look_at({3, 3, 3});
             if (f == 17) r.leg->set_local_scale({0.5f, 0.5f, 0.5f});
             // The three calls append to the same list, so seen holds all three bones, read right
             // after the move and before the next frame could hide a difference.
             if (f >= 10 && f <= 17) pose_of(*r.leg, seen), pose_of(*r.arm, seen), pose_of(*r.hand, seen);
         }},
        {"a clip with other targets takes over and gives way",
         [](Rig& r, int f, std::vector<float>&) {
             if (f == 12) r.anim->set_bool("kick", true);
             if (f == 30) r.anim->set_bool("kick", false);
         }},
        {"a bone goes and another takes its path",
         [](Rig& r, int f, std::vector<float>&) {
             // From here until frame 13 r.hand refers to an object that has been destroyed, so
             // nothing in this case reads it in between.
             if (f == 8) r.hand->destroy();
             if (f == 13) r.hand = r.w.world.create_object("Hand", r.arm);
         }},
        {"the animator goes",
         [](Rig& r, int f, std::vector<float>&) {
             // Poses still owed at this moment must reach the bones even though their animator is
             // going away. No later frame would write them.
             if (f == 15) r.root->remove_component(r.anim);
         }},
        {"a second animator writes one coordinate of a bone",
         [&wave](Rig& r, int f, std::vector<float>&) {
             if (f == 6) r.arm->add_component<Animator>()->controller = controller(wave);
         }},
        {"the rig is hidden and shown again",
         [](Rig& r, int f, std::vector<float>&) {
             if (f == 9) r.root->set_active(false);
             if (f == 14) r.root->set_active(true);
         }},
        {"a bone moves to another parent",
         [](Rig& r, int f, std::vector<float>&) {
             // After this the path "Arm/Hand" no longer leads to the hand, so the animation must
             // let go of it and leave it with the pose it had when it moved. The two moves use
             // both values of set_parent's second argument.
             if (f == 10) r.hand->set_parent(r.other, true);
             if (f == 20) r.leg->set_parent(r.other, false);
         }},
        {"the rig's root moves and turns",
         [](Rig& r, int f, std::vector<float>&) {
             // Moves the parent of the bones and not the bones themselves. Their local poses stay
             // as animated, but their world poses change each frame.
             r.root->set_position({5 + 0.1f * f, 0, 0});
             if (f % 4 == 0) r.root->rotate({0, 7, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair for each case, since the events destroy, hide and move things.
        Rig eager(true), lazy(false);
        // 45 frames are 2.25 s, so the 1 s walk loops twice, and the latest single event, at frame
        // 30, still has 15 frames to show its effect.
        for (int f = 0; f < 45; ++f) {
            SCOPED_TRACE(f);
            std::vector<float> want, got;
            // Both rigs get the event and are read before either runs its frame, so they are
            // compared at the same point in time.
            c.at(eager, f, want);
            c.at(lazy, f, got);
            expect_same_bits(want, got);
            eager.w.world.frame(AnimWorld::kFrame);
            lazy.w.world.frame(AnimWorld::kFrame);
        }
        // The last look reads whole worlds. For the case in which nobody looks it is the sole
        // check, covering all the poses put off over 45 frames.
        expect_same_bits(pose_bits(eager.w.world), pose_bits(lazy.w.world));
    }
}

// A bone that gets a collider while its pose is owed: the physics world
// finds the body where the animation has put the bone.
TEST(AnimatorClips, ABodyAddedToABoneStandsWhereTheAnimationPutIt) {
    Rig r(false);
    auto& physics = r.w.world.add_service<PhysicsWorld>();
    r.w.run(0.5f);
    // Nothing has read Leg since the rig was made, so its pose is still owed when the collider
    // arrives. The position is read just after that, not before, as reading first would settle the
    // pose and leave nothing to test.
    auto* box = r.leg->add_component<BoxCollider>();
    box->size = vec3(0.2f);
    const vec3 at = r.leg->position();
    r.w.run(AnimWorld::kFrame);
    // At 0.5 s the y track stands at 2 * 0.5 / 0.7, about 1.43. That is well away from 0, where
    // the bone was made, so the empty result at y = 0 below shows that the body was not left
    // behind there.
    EXPECT_GT(at.y, 1.0f);
    EXPECT_EQ(physics.overlap_box(r.leg->position(), vec3(0.05f)).size(), 1u);
    EXPECT_TRUE(physics.overlap_box({at.x, 0, at.z}, vec3(0.05f)).empty());
}

TEST(AnimatorLayers, AHigherLayerBlendsOverTheOneBelowByItsWeight) {
    AnimWorld w;
    // Makes a state whose one-key clip holds x at a fixed value.
    auto state = [](const char* name, float x) {
        return json{{"name", name},
                    {"clip", {{"tracks", {{{"property", "position.x"}, {"keys", {{0, x}}}}}}}}};
    };
    json j = {{"layers",
               {{{"states", {state("Base", 0)}}},
                {{"name", "Wave"}, {"weight", 0.25}, {"states", {state("Rest", 8)}}}}}};
    Animator* a = w.animated("Mom", controller(j));
    w.run(0.1f);
    // The base gives 0 and the upper layer 8 with a weight of 0.25, so the result is 0 + (8 - 0) *
    // 0.25 = 2.
    EXPECT_FLOAT_EQ(a->object().local_position().x, 2);
    EXPECT_EQ(a->layer_count(), 2);
    EXPECT_EQ(a->current_state(1), "Rest");
}

// One broken controller and what its error must say. The first text also becomes part of the
// test's name.
struct BadController {
    const char* what;
    json j;
    const char* message;  // part of the error
};

class AnimatorControllerErrors : public ::testing::TestWithParam<BadController> {};

TEST_P(AnimatorControllerErrors, NameTheProblem) {
    // The classes must be registered before loading; otherwise a track on Tint would fail with an
    // unknown class instead of the error being tested. from_json has to return null and also fill
    // in the error.
    register_test_classes();
    std::string error;
    EXPECT_FALSE(AnimatorController::from_json(GetParam().j, &error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Wraps a track in the smallest controller that can hold it, so that the error can come from
// nothing but the track.
json one_track(json track) {
    return {{"states", {{{"name", "S"}, {"clip", {{"tracks", {track}}}}}}}};
}

// Messages are matched as parts of the error, so the wording around them may change. No loader is
// passed in these tests, which is what makes the material key fail with "asset database". To add a
// case, keep the rest of its JSON valid, so that the loader gets as far as the mistake.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorControllerErrors,
    ::testing::Values(
        BadController{"not an object", json::array(), "must be an object"},
        BadController{"no states", json{{"parameters", json::array()}},
                      "\"layers\" or the \"states\""},
        BadController{"unknown default", json{{"default", "X"}, {"states", {{{"name", "S"}}}}},
                      "default state \"X\""},
        BadController{
            "unknown parameter",
            json{
                {"states", {{{"name", "S"}}}},
                {"transitions",
                 {{{"from", "S"}, {"to", "S"}, {"when", {{{"param", "FadeOut"}, {"is", true}}}}}}}},
            "unknown parameter \"FadeOut\""},
        BadController{"unknown target state",
                      json{{"states", {{{"name", "S"}}}},
                           {"transitions", {{{"from", "S"}, {"to", "T"}, {"exit_time", 1}}}}},
                      "unknown state"},
        BadController{
            "bool without is",
            json{{"parameters", {{{"name", "b"}, {"type", "bool"}}}},
                 {"states", {{{"name", "S"}}}},
                 {"transitions", {{{"any", true}, {"to", "S"}, {"when", {{{"param", "b"}}}}}}}},
            "needs \"is\""},
        BadController{"bad parameter type",
                      json{{"parameters", {{{"name", "b"}, {"type", "string"}}}},
                           {"states", {{{"name", "S"}}}}},
                      "unknown type"},
        BadController{"unknown class",
                      one_track({{"component", "Nope"}, {"field", "x"}, {"keys", {{0, 1}}}}),
                      "unknown component class \"Nope\""},
        BadController{"unknown field",
                      one_track({{"component", "Tint"}, {"field", "colour"}, {"keys", {{0, 1}}}}),
                      "no field \"colour\""},
        BadController{
            "text cannot be animated",
            one_track({{"component", "Caption"}, {"field", "text"}, {"keys", {{0, "a"}}}}),
            "cannot be animated"},
        BadController{"wrong value",
                      one_track({{"component", "Tint"}, {"field", "amount"}, {"keys", {{0, "a"}}}}),
                      "expects a number"},
        BadController{
            "keys out of order",
            one_track({{"property", "position"}, {"keys", {{1, {0, 0, 0}}, {0, {0, 0, 0}}}}}),
            "in order"},
        BadController{"unknown property", one_track({{"property", "size"}, {"keys", {{0, 1}}}}),
                      "unknown property"},
        BadController{
            "asset key without a loader",
            one_track({{"component", "Body"}, {"field", "material"}, {"keys", {{0, "m/red"}}}}),
            "asset database"},
        BadController{"typo in a key", json{{"states", {{{"name", "S"}, {"speeed", 2}}}}},
                      "unknown key \"speeed\""}),
    [](const auto& param_info) {
        // gtest allows only letters, digits and underscores in these names and wants them unique.
        // "keys out of order" becomes "keys_out_of_order", so two texts that differ just in
        // punctuation would clash. The cast is needed because isalnum is undefined for negative
        // char values.
        std::string n;
        for (char ch : std::string(param_info.param.what))
            n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

}  // namespace
}  // namespace zd::test
