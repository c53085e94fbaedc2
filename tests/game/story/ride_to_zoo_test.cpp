// The opening of the ride to the zoo and the ticket booth at its gate.
#include <tuple>

#include "common/class_contract.h"
#include "engine/physics/collider.h"
#include "game/story/Buy_Tickets.h"
#include "game/story/Level_Two_Manager.h"
#include "story_fixture.h"

namespace zd::test {
namespace {

// Takes two story scripts through scripted time: the opening that hands over to play, and the
// booth where tickets are bought. The tests wire up objects by hand, set the stored player, start
// the script by showing its root or calling its operation, and then move the clock with run_to(),
// whose times count from the last mark(). Checks sit close around the moments of change, so that a
// step that comes early or late fails. The cases of a test share one world and leave their objects
// behind, which is why names or positions differ from case to case.
TEST(RideToZooRegistration, NamesMatchTheScenes) {
    register_story_classes();
    // Level_Two_Manager lists no operation because showing its object is what starts it;
    // Buy_Tickets is started through Interact_Functions.
    expect_contracts({
        {"Level_Two_Manager",
         {"Starting_Objects", "gamePlayObjects", "OtherCharacters", "Camera", "Girls", "Boys", "BoyBike",
          "girlBike", "task", "Fading", "destination", "population1", "population2"},
         {},
         {"Starting_Scene"}},
        {"Buy_Tickets",
         {"InteractButton", "secondDestination", "Task2", "Task3", "TicketMan", "Boy", "Girl", "sub1", "sub2",
          "sub3", "Controls", "stars", "anim"},
         {"Interact_Functions"},
         {"Buytickets"}},
    });
}

// Gives the test its own suite name; the objects are made inside the test, a new set for each
// case.
class RideToZoo : public StoryTest {};

// Expected course after the root is shown: the two populations swap within a frame, the starting
// objects, destination and crowd appear at 0.5 s, the fade at 5 s, and at 7 s play replaces the
// camera and the other characters.
TEST_F(RideToZoo, OpeningSetsTheCrowdsAndPutsTheChosenChildOnTheBike) {
    struct Case {
        int player;
        bool girls, boys, girl_bike, boy_bike;
    };
    // Player 1 goes with the girls and the girl's bike, player 2 with the boys and the boy's bike.
    // Player 0 gets neither crowd nor bike, yet the other steps must still happen on time.
    for (const Case& c : {Case{1, true, false, true, false}, Case{2, false, true, false, true},
                          Case{0, false, false, false, false}}) {
        SCOPED_TRACE(c.player);
        set_player(c.player);
        const int before = tasks_done();
        // Created hidden so that the opening cannot begin while its fields are still unset. The
        // player number in the name keeps the roots of successive cases apart.
        Object* root = obj("Chapter2_" + std::to_string(c.player), nullptr, false);
        auto* m = obj("Opening", root)->add_component<game::Level_Two_Manager>();
        using M = game::Level_Two_Manager;
        // Member and object name travel together, so a field cannot be wired to the wrong object
        // unnoticed. The flag is the state before the opening, set so that a change shows:
        // population1 starts off and must come on, population2 the reverse.
        for (auto [field, name, on] : {std::tuple{&M::Starting_Objects, "Starting_Objects", false},
                                       {&M::gamePlayObjects, "gamePlayObjects", false},
                                       {&M::OtherCharacters, "OtherCharacters", true},
                                       {&M::Camera, "Camera", true},
                                       {&M::Girls, "Girls", false},
                                       {&M::Boys, "Boys", false},
                                       {&M::BoyBike, "BoyBike", false},
                                       {&M::girlBike, "girlBike", false},
                                       {&M::task, "task", false},
                                       {&M::Fading, "Fading", false},
                                       {&M::destination, "destination", false},
                                       {&M::population1, "population1", false},
                                       {&M::population2, "population2", true}})
            m->*field = obj(name, root, on);

        // With the scale at 0 no game time passes and the timed steps would never come due, so the
        // opening itself has to put it back to 1, within the first frame.
        world.set_time_scale(0);  // chapter one's win screen
        root->set_active(true);
        mark();
        frames(1);
        EXPECT_EQ(world.time_scale(), 1);
        EXPECT_TRUE(m->population1->active_self());
        EXPECT_FALSE(m->population2->active_self());
        struct Step {
            double at;
            bool starting, fading, play;
        };
        // Each moment is tested on both sides, with gaps of 0.5 s, 4.5 s and 2 s between them.
        // Starting_Objects stays on to the end; play does not hide it.
        for (const Step& s : {Step{0.5 + kJustBefore, false, false, false}, Step{0.5 + kJustAfter, true, false, false},
                              Step{5 + kJustBefore, true, false, false}, Step{5 + kJustAfter, true, true, false},
                              Step{7 + kJustBefore, true, true, false}, Step{7 + kJustAfter, true, true, true}}) {
            run_to(s.at);
            SCOPED_TRACE(s.at);
            EXPECT_EQ(m->Starting_Objects->active_self(), s.starting);
            EXPECT_EQ(m->destination->active_self(), s.starting);
            // Both the time and the player must agree. Just after 0.5 s with player 2, Girls
            // expects true && false and stays hidden, while Boys expects true && true and shows.
            EXPECT_EQ(m->Girls->active_self(), s.starting && c.girls);
            EXPECT_EQ(m->Boys->active_self(), s.starting && c.boys);
            EXPECT_EQ(m->Fading->active_self(), s.fading);
            EXPECT_EQ(m->task->active_self(), s.play);
            EXPECT_EQ(m->gamePlayObjects->active_self(), s.play);
            EXPECT_EQ(m->OtherCharacters->active_self(), !s.play);
            EXPECT_EQ(m->Camera->active_self(), !s.play);
            EXPECT_EQ(m->girlBike->active_self(), s.play && c.girl_bike);
            EXPECT_EQ(m->BoyBike->active_self(), s.play && c.boy_bike);
        }
        EXPECT_EQ(tasks_done(), before) << "the opening is no task of its own";
    }
}

// Keeps one booth at a time in its members and tells sparkle copies apart by where they stand.
class TicketBooth : public StoryTest {
  protected:
    // Moves the whole booth along x. Without it the girl of the second case would stand where the
    // first case left its sparkle, and that old copy could be counted as a new one.
    void build(float shift) {
        Object* booth = obj("Booth");
        booth->set_position({shift, 0, -95});
        auto* box = booth->add_component<BoxCollider>();
        box->isTrigger = true;
        // A child of the booth, there to show that the script hides what hangs below the booth
        // while the booth itself stays active for the rest of the sequence.
        marker = obj("Marker", booth);
        t = booth->add_component<game::Buy_Tickets>();
        t->InteractButton = obj("Prompt");
        t->secondDestination = obj("Gate", nullptr, false);
        t->Task2 = obj("Task2");
        t->Task3 = obj("Task3", nullptr, false);
        t->TicketMan = obj("Seller");
        t->TicketMan->set_position({shift, 0, -97});
        seller = add_animator(t->TicketMan.get(), {"Idle", "Take 001"});
        t->Boy = obj("Boy");
        t->Boy->set_position({shift - 1, 0, -93});
        boy = add_animator(t->Boy.get(), {"Idle", "TakeBottle"});
        t->Girl = obj("Girl");
        t->Girl->set_position({shift + 2, 0, -94});
        girl = add_animator(t->Girl.get(), {"Idle", "TakeBottle"});
        t->sub1 = obj("Sub1", nullptr, false);
        t->sub2 = obj("Sub2", nullptr, false);
        t->sub3 = obj("Sub3", nullptr, false);
        t->Controls = obj("Controls");
        // The parent is hidden, not the template, so the template stays out of sight while its own
        // active flag is on. sparkles_at() asks for that flag on the copies.
        t->stars = obj("Stars", obj("Templates", nullptr, false));
        frames(1);
    }
    // Copies of the sparkle template standing where `who` stands.
    int sparkles_at(const Object* who) {
        int n = 0;
        // Looks at root objects alone, so a copy parented to a child would not count. The name is
        // matched by its beginning because a copy's name carries a suffix.
        for (auto& r : world.roots())
            if (r.get() != t->stars.try_get() && r->name().starts_with("Stars") && r->active_self() &&
                glm::length(r->position() - who->position()) < 1e-4f)
                ++n;
        return n;
    }
    game::Buy_Tickets* t = nullptr;
    Object* marker = nullptr;
    Animator *seller = nullptr, *boy = nullptr, *girl = nullptr;
};

// Course after the interaction: first line at once, second line and the seller's animation at 5 s,
// third line and both children's animation at 10 s, sparkle at 12 s, and the gate at 15 s. The
// player's number decides the sparkle and nothing else.
TEST_F(TicketBooth, TalkTicketsAndSparkleAtTheChosenChildOnlyThenTheGateOpens) {
    struct Case {
        int player;
        int girl_sparkles, boy_sparkles;
    };
    for (const Case& c : {Case{1, 1, 0}, Case{2, 0, 1}, Case{3, 0, 0}}) {
        SCOPED_TRACE(c.player);
        set_player(c.player);
        // Shifts of 10, 20 and 30 put the girls at x = 12, 22 and 32 and the boys at 9, 19 and 29,
        // so no two children share a spot.
        build(10.0f * static_cast<float>(c.player));  // apart from the cases before
        const int before = tasks_done();
        t->Interact_Functions();
        mark();
        frames(1);
        // The reference itself must be empty, which is more than a hidden prompt.
        EXPECT_TRUE(t->InteractButton.empty());
        EXPECT_FALSE(t->object().get_component<BoxCollider>()->enabled());
        EXPECT_FALSE(marker->active_self());
        EXPECT_FALSE(t->Controls->active_self());
        EXPECT_FALSE(t->Task2->active_self());
        // Both children face the seller, whoever plays.
        for (Object* kid : {t->Boy.get(), t->Girl.get()}) {
            // Compares directions on the ground plane. In the first case the boy at (9, 0, -93)
            // looks to the seller at (10, 0, -97) along (1, 0, -4); a dot product of 1 with his
            // forward vector means he faces exactly that way.
            vec3 to = t->TicketMan->position() - kid->position();
            to.y = 0;
            EXPECT_NEAR(glm::dot(kid->forward(), glm::normalize(to)), 1.0f, 1e-4f) << kid->name();
        }
        EXPECT_TRUE(t->sub1->active_self());
        run_to(5 + kJustAfter);
        EXPECT_FALSE(t->sub1->active_self());
        EXPECT_TRUE(t->sub2->active_self());
        EXPECT_EQ(seller->current_state(), "Take 001");
        // Both children take the bottle in all three cases, unlike the sparkle two seconds later.
        run_to(10 + kJustAfter);
        EXPECT_TRUE(t->sub3->active_self());
        EXPECT_EQ(boy->current_state(), "TakeBottle");
        EXPECT_EQ(girl->current_state(), "TakeBottle");
        run_to(12 + kJustAfter);
        EXPECT_EQ(sparkles_at(t->Girl.get()), c.girl_sparkles);
        EXPECT_EQ(sparkles_at(t->Boy.get()), c.boy_sparkles);
        // The task must not count before the gate opens, so the count is read on both sides of 15
        // s.
        run_to(15 + kJustBefore);
        EXPECT_FALSE(t->secondDestination->active_self());
        EXPECT_EQ(tasks_done(), before);
        run_to(15 + kJustAfter);
        EXPECT_FALSE(t->sub3->active_self());
        EXPECT_TRUE(t->secondDestination->active_self());
        EXPECT_TRUE(t->Task3->active_self());
        EXPECT_TRUE(t->Controls->active_self());
        // The booth may go now that its sequence has done its last step; hiding it earlier would
        // have cut the sequence short.
        EXPECT_FALSE(t->object().active_self());
        EXPECT_EQ(tasks_done(), before + 1) << "completes whatever the character";
        world.set_time_scale(1);  // past the task-complete screen
        world.trace().clear_captured();
    }
}

}  // namespace
}  // namespace zd::test
