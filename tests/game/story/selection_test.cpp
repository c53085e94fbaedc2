// Character selection and the opening that follows it.
#include <glm/geometric.hpp>
#include <tuple>
#include <vector>

#include "engine/ui/button.h"
#include "game/story/Level_1.h"
#include "game/story/Target.h"
#include "story_fixture.h"

namespace zd::test {
namespace {

using game::Level_1;
using game::Target;

// The selection stage as chapter one shows it after the opening cutscene,
// with the opening object beside it (not inside: hiding the stage would stop
// the opening).
class Selection : public StoryTest {
  protected:
    // Builds the stage hidden and wires all references before anything is shown, so Target never
    // starts half set up. The count is the child in focus, 0 for the boy at pointB and 1 for the
    // girl at pointA. With start false the stage stays hidden, which lets a test run the opening
    // without a selection.
    void build(int count = 0, bool start = true) {
        Object* chapter = obj("Chapter1");
        stage = obj("Character_Select", chapter, false);
        fade_off = obj("FadeOff", stage);
        start_fade = obj("StartFade", stage);
        fade_in = obj("Fade_In", stage, false);
        left = obj("Left", stage);
        right = obj("Right", stage);
        select = obj("Select", stage)->add_component<Button>();
        // Starts off so that a test can see the script switch it on.
        select->interactable = false;
        girl = obj("girl", stage);
        girl->set_position({-2, 0, 0});
        girl_anim = add_animator(girl, {"Idle", "Girl Victory"});
        boy = obj("boy", stage);
        boy->set_position({2, 0, 0});
        boy->set_euler({0, 90, 0});
        boy_anim = add_animator(boy, {"Idle", "Boy Victory"});
        point_a = obj("pointA", stage);
        point_a->set_position({-2, 1, 0});
        point_b = obj("pointB", stage);
        point_b->set_position({2, 1, 0});
        // Hidden at the scene root, away from the stage. The copies made from it are what the
        // tests count.
        stars = obj("Stars", nullptr, false);

        opening = obj("Level_1", chapter, false);
        level = opening->add_component<Level_1>();
        // The flags are the state before the opening: the boy shown, the girl hidden. A test that
        // ends with the girl visible therefore proves that both were switched.
        for (auto [field, name, on] : {std::tuple{&Level_1::Boy, "Boy", true},
                                       {&Level_1::Girl, "Girl", false},
                                       {&Level_1::imagination1, "imagination1", false},
                                       {&Level_1::imagination2, "imagination2", false},
                                       {&Level_1::Controls, "Controls", false},
                                       {&Level_1::trails, "trails", false},
                                       {&Level_1::Fadeout, "Fadeout", true},
                                       {&Level_1::task1, "task1", false},
                                       {&Level_1::Task1Objects, "Task1Objects", false}})
            level->*field = obj(name, chapter, on);

        // Starts off both focus points. With the offset below, the goals are (2, 1, -3) for the
        // boy and (-2, 1, -3) for the girl, four units apart.
        rig = obj("Rig", stage);
        rig->set_position({0, 5, -5});
        target = rig->add_component<Target>();
        target->Offset = {0, 0, -3};
        target->FadeOff = fade_off;
        target->StartFade = start_fade;
        target->Fade_In = fade_in;
        target->girl = girl;
        target->boy = boy;
        target->Stars = stars;
        target->Select = select;
        target->pointA = point_a;
        target->pointB = point_b;
        target->count = count;
        target->Left_Button = left;
        target->Right_Button = right;
        target->Character_Select = stage;
        target->Level_1 = opening;
        if (start) open();
    }

    // The opening cutscene's end shows the stage.
    void open() {
        // Time zero for run_to() is the moment the stage appears; tests that time a confirmation
        // call mark() again.
        stage->set_active(true);
        mark();
    }

    // Takes direct children of the chapter, so "Boy" here is the opening's object and not the
    // "boy" on the stage, who sits one level deeper.
    Object* find(const char* name) { return world.find(std::string("/Chapter1/") + name); }
    // Copies of the celebration template, made at the scene root.
    std::vector<Object*> star_copies() const {
        // Searches the whole world and not just the roots, so a copy under the wrong parent is
        // still found and its parent can be checked.
        std::vector<Object*> out;
        world.for_each_object([&](Object& o) {
            if (o.name() == "Stars(Clone)") out.push_back(&o);
        });
        return out;
    }

    // Plain pointers, set anew by each build(). After destroy_scene_objects() they refer to
    // objects that are gone, so build() must run before they are used again.
    Object *stage{}, *fade_off{}, *start_fade{}, *fade_in{}, *left{}, *right{}, *girl{}, *boy{},
        *point_a{}, *point_b{}, *stars{}, *opening{}, *rig{};
    Animator *girl_anim{}, *boy_anim{};
    Button* select{};
    Target* target{};
    Level_1* level{};
};

TEST_F(Selection, FadesAreHiddenTwoSecondsAfterTheScreenOpens) {
    build();
    run_to(2 + kJustBefore);
    EXPECT_TRUE(fade_off->active_self());
    EXPECT_TRUE(start_fade->active_self());
    run_to(2 + kJustAfter);
    EXPECT_FALSE(fade_off->active_self());
    EXPECT_FALSE(start_fade->active_self());
}

// Follows the rig through a full glide, a change of mind halfway and a frozen clock. The limits
// concern distances and not exact positions, so the easing curve may be tuned as long as it stays
// smooth.
TEST_F(Selection, RigEasesOntoTheFocusWithoutOvershootingAndTurnsBackSmoothly) {
    build(0);
    frames(1);
    EXPECT_TRUE(select->interactable) << "made interactable every frame";

    auto goal = [&](Object* p) { return p->position() + target->Offset; };
    // Measured after the first frame, as the starting value for the check that the distance never
    // grows.
    float last = glm::distance(rig->position(), goal(point_b));
    for (int i = 0; i < 120; ++i) {
        frames(1);
        float d = glm::distance(rig->position(), goal(point_b));
        // A rig that ran past its goal would move away from it again and increase the distance.
        // The small allowance covers float rounding.
        ASSERT_LE(d, last + 1e-5f) << "frame " << i;
        last = d;
    }
    EXPECT_LT(last, 0.01f) << "settled on the boy's focus after 2 s";

    // Left at once, then right after a few frames: the rig heads back from
    // wherever it got to, never jumping.
    target->Left();
    EXPECT_EQ(target->count, 1);
    EXPECT_FALSE(left->active_self());
    EXPECT_TRUE(right->active_self());
    // Six frames are a tenth of a second, enough to leave the boy's goal by more than half a unit
    // but not to come that near the girl's. The turn back is thus tested from a true midpoint.
    frames(6);
    vec3 midway = rig->position();
    EXPECT_GT(glm::distance(midway, goal(point_b)), 0.5f);
    EXPECT_GT(glm::distance(midway, goal(point_a)), 0.5f);
    target->Right();
    EXPECT_EQ(target->count, 0);
    EXPECT_FALSE(right->active_self());
    EXPECT_TRUE(left->active_self());
    frames(1);
    // The step may cover at most five times the frame time as a share of the way left. At 60
    // frames a second that is one twelfth, so with 2 units to go the rig may move about 0.17. A
    // jump to the goal would far exceed it.
    EXPECT_LT(glm::distance(rig->position(), midway),
              5 * kFrame * glm::distance(midway, goal(point_b)) + 1e-4f);

    // Frozen play: no game time, no glide.
    world.set_time_scale(0);
    vec3 held = rig->position();
    frames(10);
    // Exact equality is meant here, since even a tiny drift would show that the glide ignores the
    // time scale.
    EXPECT_EQ(rig->position(), held);
}

TEST_F(Selection, WithReducedMotionTheRigCutsToTheFocus) {
    // Stored before build(), so the setting already holds on the rig's first frame.
    store->set_int(keys::kReduceMotion, 1);
    build(0);
    frames(1);
    auto goal = [&](Object* p) { return p->position() + target->Offset; };
    EXPECT_LT(glm::distance(rig->position(), goal(point_b)), 1e-4f);
    target->Left();
    // One frame must be enough after a change of focus as well, not just when the stage opens.
    frames(1);
    EXPECT_LT(glm::distance(rig->position(), goal(point_a)), 1e-4f);
}

// Focus and stored number are not the same: count 1 stores player 1, the girl, but count 0 stores
// player 2, the boy. The other child must stay idle.
TEST_F(Selection, ConfirmingCelebratesTheFocusedChildAndStoresIt) {
    struct Case {
        int count;
        int stored;
        const char* girl_state;
        const char* boy_state;
        vec3 star_at;
    };
    for (const Case& c : {Case{1, 1, "Girl Victory", "Idle", {-2, 0, 0}},
                          Case{0, 2, "Idle", "Boy Victory", {2, 0, 0}}}) {
        SCOPED_TRACE(c.count);
        // Clears the copy left by the case before, which would otherwise make two where exactly
        // one is expected.
        world.destroy_scene_objects();
        // Reset to a number that neither case stores, so the value read later must come from this
        // confirmation.
        store->set_int(keys::kPlayer, 0);
        build(c.count);
        frames(2);
        target->Select_Button();
        frames(1);
        EXPECT_EQ(store->get_int(keys::kPlayer), c.stored);
        EXPECT_EQ(girl_anim->current_state(), c.girl_state);
        EXPECT_EQ(boy_anim->current_state(), c.boy_state);
        EXPECT_TRUE(fade_in->active_self());
        auto copies = star_copies();
        ASSERT_EQ(copies.size(), 1u);
        // The copy stands at the child's own position with y = 0, not at the focus point one unit
        // above.
        EXPECT_EQ(copies[0]->position(), c.star_at);
        // Without a parent the celebration does not vanish when the stage is hidden.
        EXPECT_EQ(copies[0]->parent(), nullptr);
    }
}

TEST_F(Selection, AnUntouchedStageConfirmsTheBoy) {
    build();
    // Checked without running a frame: the choice has to be stored within the call itself.
    target->Select_Button();
    EXPECT_EQ(store->get_int(keys::kPlayer), 2);
}

// Covers the handover from selection to opening. Three seconds after the confirmation the stage
// gives way to the opening, which reads the player just stored and shows the girl.
TEST_F(Selection, ConfirmingOpensTheChapterThenPlayBeginsFourteenSecondsLater) {
    build(1);
    frames(3);
    // Restarts the count, so the frames already run do not shift the times below.
    mark();
    target->Select_Button();
    run_to(3 + kJustBefore);
    EXPECT_FALSE(opening->active_self());
    EXPECT_TRUE(stage->active_self());
    run_to(3 + kJustAfter);
    EXPECT_TRUE(opening->active_self());
    EXPECT_FALSE(stage->active_self());
    EXPECT_TRUE(find("Girl")->active_self());
    EXPECT_FALSE(find("Boy")->active_self());

    // The opening's own clock starts when it shows: 2 s, 6 s, 6 s.
    struct Step {
        double at;
        bool im1, im2, fadeout, play;
    };
    // Counted from the confirmation, the changes fall at 5, 11 and 17 s. The fade goes when the
    // first imagination comes, the second replaces the first, and play starts when the second
    // goes.
    const Step steps[] = {{3 + 2 + kJustBefore, false, false, true, false},
                          {3 + 2 + kJustAfter, true, false, false, false},
                          {3 + 8 + kJustBefore, true, false, false, false},
                          {3 + 8 + kJustAfter, false, true, false, false},
                          {3 + 14 + kJustBefore, false, true, false, false},
                          {3 + 14 + kJustAfter, false, false, false, true}};
    for (const Step& s : steps) {
        run_to(s.at);
        SCOPED_TRACE(s.at);
        EXPECT_EQ(find("imagination1")->active_self(), s.im1);
        EXPECT_EQ(find("imagination2")->active_self(), s.im2);
        EXPECT_EQ(find("Fadeout")->active_self(), s.fadeout);
        // These four appear together and not before, so one flag serves them all.
        for (const char* n : {"Controls", "Task1Objects", "trails", "task1"})
            EXPECT_EQ(find(n)->active_self(), s.play) << n;
    }
}

// The confirmations at 0 s and 1 s would open the chapter at 3 s and 4 s. Looking at 4.5 s is past
// both and well within the opening's 14 seconds, so a second run would still show up as a second
// running sequence.
TEST_F(Selection, ASecondConfirmationCelebratesAgainAndOpensOnce) {
    build(0);
    mark();
    target->Select_Button();
    run_to(1);
    target->Select_Button();
    EXPECT_EQ(store->get_int(keys::kPlayer), 2);
    run_to(4.5);
    EXPECT_EQ(star_copies().size(), 2u);
    EXPECT_TRUE(opening->active_self());
    EXPECT_FALSE(stage->active_self());
    EXPECT_EQ(level->running_sequences(), 1) << "the opening runs once";
}

// With count 5 no child is in focus: the rig stays put, nobody celebrates and the stored player is
// left alone. The chapter must open all the same, or the player would be stuck on the stage.
TEST_F(Selection, AFocusOtherThanTheTwoChildrenStoresNothingButStillOpens) {
    store->set_int(keys::kPlayer, 1);  // from an earlier run
    build(5);
    // Read before the first frame, so even a single step of movement would be noticed.
    vec3 start = rig->position();
    frames(30);
    EXPECT_EQ(rig->position(), start);
    mark();
    target->Select_Button();
    EXPECT_EQ(store->get_int(keys::kPlayer), 1);
    EXPECT_TRUE(star_copies().empty());
    EXPECT_EQ(girl_anim->current_state(), "Idle");
    EXPECT_EQ(boy_anim->current_state(), "Idle");
    run_to(3 + kJustAfter);
    EXPECT_TRUE(opening->active_self());
    EXPECT_TRUE(find("Girl")->active_self()) << "the character stored earlier";
}

// Player 1 is the one value that swaps the children. The others, 0, 3 and -1 among them, must end
// with the boy shown as he was, so an unset or odd number never leaves the scene without a child.
TEST_F(Selection, TheOpeningShowsOnlyTheStoredChild) {
    struct Case {
        int player;
        bool boy, girl;
    };
    // Before the opening the boy is shown and the girl hidden.
    for (const Case& c : {Case{1, false, true}, Case{2, true, false}, Case{0, true, false},
                          Case{3, true, false}, Case{-1, true, false}}) {
        SCOPED_TRACE(c.player);
        // Removes the earlier chapter, since find() goes by path and could otherwise return its
        // Boy or Girl.
        world.destroy_scene_objects();
        store->set_int(keys::kPlayer, c.player);
        // The stage stays hidden and the opening is shown directly, so nothing but the stored
        // number can decide which child appears.
        build(0, false);
        opening->set_active(true);
        frames(1);
        EXPECT_EQ(find("Boy")->active_self(), c.boy);
        EXPECT_EQ(find("Girl")->active_self(), c.girl);
    }
}

}  // namespace
}  // namespace zd::test
