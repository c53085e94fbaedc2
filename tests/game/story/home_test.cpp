// The morning at home: asking and telling Mom, changing clothes, the bike,
// and going to bed; each station's timings and hand-over.
#include <functional>
#include <ostream>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "game/story/Change_Clothes.h"
#include "game/story/Eat_Breakfast.h"
#include "game/story/Go_To_Sleep.h"
#include "game/story/Inform_Mom.h"
#include "game/story/Mom_Subtitles.h"
#include "game/story/Take_Bike.h"
#include "story_fixture.h"

namespace zd::test {
namespace {

using game::Change_Clothes;
using game::Go_To_Sleep;
using game::Inform_Mom;
using game::Mom_Subtitles;

// A station object as the prefab makes it: a trigger box, the ground marker
// (child 0) and a second child.
class Home : public StoryTest {
  protected:
    Object* make_station(const std::string& name, Object* parent = nullptr) {
        Object* s = obj(name, parent);
        s->add_component<BoxCollider>()->isTrigger = true;
        // The marker must be created first, because marker() takes child 0 by position, not by
        // name.
        obj("Marker", s);
        obj("Second", s);
        return s;
    }
    Object* marker(Object* station) { return station->child(0); }
};

// --- asking Mom ---

class MomTalk : public Home {
  protected:
    MomTalk() {
        Object* house = obj("House");
        station = make_station("MomStation", house);
        talk = station->add_component<Mom_Subtitles>();
        // As the fields start here, the press has something to change in both directions: trials1
        // is on and must go, trials2 is off and must come. The objects hang under the house and
        // not under the station, so the station going off does not hide them.
        for (auto [field, name, on] : {std::tuple{&Mom_Subtitles::sub1, "sub1", false},
                                       {&Mom_Subtitles::sub2, "sub2", false},
                                       {&Mom_Subtitles::sub3, "sub3", false},
                                       {&Mom_Subtitles::Controls, "Controls", true},
                                       {&Mom_Subtitles::trials1, "trials1", true},
                                       {&Mom_Subtitles::trials2, "trials2", false},
                                       {&Mom_Subtitles::InteractButton, "InteractButton", true},
                                       {&Mom_Subtitles::task1, "task1", true},
                                       {&Mom_Subtitles::Task2, "Task2", false},
                                       {&Mom_Subtitles::Checkpoint2, "Checkpoint2", false},
                                       {&Mom_Subtitles::Second_View, "Second_View", false},
                                       {&Mom_Subtitles::playerCam, "playerCam", true}})
            talk->*field = obj(name, house, on);
        mom = obj("Mom", house);
        // Mom starts about 4.2 units from the place she is sent to and without its 135 degree
        // turn, so the position and rotation checks at the end cannot pass unless she was really
        // moved.
        mom->set_position({1, 0, 1});
        mom_anim = add_animator(mom, {"Walk", "Idle", "Take 001"});
        Object* place = obj("MomPlace", house);
        place->set_position({4, 0, -2});
        place->set_euler({0, 135, 0});
        talk->Mom = mom;
        talk->orignal = place;
        frames(1);
    }

    Object* station{};
    Object* mom{};
    Animator* mom_anim{};
    Mom_Subtitles* talk{};
};

// The lines come on at 3, 9 and 15 s, the next station and the second view at 20, and the finish
// at 25. The prompt and the station itself stay on right up to the finish.
TEST_F(MomTalk, TakesTwentyFiveSecondsAndShowsTheNextStationAtTwenty) {
    mark();
    talk->Interact_Function();
    frames(1);
    EXPECT_FALSE(marker(station)->active_self());
    EXPECT_FALSE(talk->task1->active_self());
    EXPECT_FALSE(talk->Controls->active_self());
    EXPECT_FALSE(talk->trials1->active_self());
    EXPECT_TRUE(talk->InteractButton->active_self()) << "the prompt stays until the end";

    // One row per moment. Since line holds a single number, the checks below also demand that no
    // two lines are on screen together.
    struct Step {
        double at;
        int line;  // 0 = none
        bool next_station, second_view;
    };
    const Step steps[] = {{3 + kJustBefore, 0, false, false},  {3 + kJustAfter, 1, false, false},
                          {9 + kJustAfter, 2, false, false},   {15 + kJustAfter, 3, false, false},
                          {20 + kJustBefore, 3, false, false}, {20 + kJustAfter, 0, true, true},
                          {25 + kJustBefore, 0, true, true}};
    for (const Step& s : steps) {
        run_to(s.at);
        SCOPED_TRACE(s.at);
        EXPECT_EQ(talk->sub1->active_self(), s.line == 1);
        EXPECT_EQ(talk->sub2->active_self(), s.line == 2);
        EXPECT_EQ(talk->sub3->active_self(), s.line == 3);
        EXPECT_EQ(talk->Checkpoint2->active_self(), s.next_station);
        EXPECT_EQ(talk->Second_View->active_self(), s.second_view);
        // Exactly one of the two cameras is on at any probed moment.
        EXPECT_EQ(talk->playerCam->active_self(), !s.second_view);
        EXPECT_EQ(tasks_done(), 0);
        EXPECT_TRUE(station->active_self());
    }
    EXPECT_EQ(mom_anim->current_state(), "Idle");
    // The test sets Mom but not anim, so the component must have found the animator on her.
    EXPECT_EQ(talk->anim.try_get(), mom_anim);

    run_to(25 + kJustAfter);
    EXPECT_FALSE(talk->Second_View->active_self());
    EXPECT_TRUE(talk->playerCam->active_self());
    EXPECT_EQ(mom_anim->current_state(), "Take 001");
    EXPECT_NEAR(glm::distance(mom->position(), vec3(4, 0, -2)), 0, 1e-4f);
    // A rotation can be stored as two quaternions of opposite sign, hence the absolute value: 1
    // means the same orientation whichever of the two is stored.
    EXPECT_NEAR(std::abs(glm::dot(mom->rotation(), talk->orignal->rotation())), 1, 1e-5f);
    // Deactivating its own object does not cut the last step short.
    EXPECT_FALSE(station->active_self());
    EXPECT_FALSE(talk->InteractButton->active_self());
    EXPECT_TRUE(talk->Task2->active_self());
    EXPECT_TRUE(talk->trials2->active_self());
    EXPECT_EQ(tasks_done(), 1);
    EXPECT_TRUE(complete->active_self());
    EXPECT_FALSE(talk->Controls->active_self()) << "comes back with the continue button";
}

// A second run would stop with the station's object at the end of the first,
// leaving one of its own lines on screen for good.
TEST_F(MomTalk, ASecondPressDuringTheTalkDoesNotRunItAgain) {
    mark();
    talk->Interact_Function();
    run_to(12);
    talk->Interact_Function();
    run_to(25 + kJustAfter);
    EXPECT_EQ(tasks_done(), 1);
    // The finished task froze the world, so play is continued before waiting. 40 s is past 12 + 25
    // = 37, when a second run would have counted its task.
    ui->ContinueGame();
    run_to(40);
    EXPECT_EQ(tasks_done(), 1);
    for (auto* line : {&talk->sub1, &talk->sub2, &talk->sub3}) EXPECT_FALSE((*line)->active_self());
}

// --- telling Mom ---

struct Choice {
    // Wraps the number so that it prints as "Player 1" in test output. The bedtime tests use it as
    // well.
    int player;
    friend void PrintTo(const Choice& c, std::ostream* os) { *os << "Player " << c.player; }
};

class InformMom : public Home, public ::testing::WithParamInterface<Choice> {
  protected:
    InformMom() {
        Object* house = obj("House");
        station = make_station("InformStation", house);
        // Turns the station away from the children, who keep their default rotation. The dot
        // product then starts at cos(60°) = 0.5, far below the limit in faces_station(), so a
        // child nobody turned cannot pass as facing it.
        station->set_euler({0, 120, 0});
        inform = station->add_component<Inform_Mom>();
        for (auto [field, name, on] : {std::tuple{&Inform_Mom::boy, "boy", true},
                                       {&Inform_Mom::girl, "girl", true},
                                       {&Inform_Mom::sub1, "sub1", false},
                                       {&Inform_Mom::sub2, "sub2", false},
                                       {&Inform_Mom::sub3, "sub3", false},
                                       {&Inform_Mom::sub4, "sub4", false},
                                       {&Inform_Mom::sub5, "sub5", false},
                                       {&Inform_Mom::interact_Button, "interact_Button", true},
                                       {&Inform_Mom::controls, "controls", true},
                                       {&Inform_Mom::task3, "task3", false},
                                       {&Inform_Mom::task2, "task2", true},
                                       {&Inform_Mom::ChangeClothesTask, "ChangeClothesTask", false},
                                       {&Inform_Mom::trails, "trails", true},
                                       {&Inform_Mom::playercam, "playercam", true}})
            inform->*field = obj(name, house, on);
        frames(1);
    }
    bool faces_station(const ObjectRef& child) const {
        // Takes the absolute value because a quaternion and its negative are the same rotation. A
        // value close to 1 means that the child has the station's own orientation.
        return std::abs(glm::dot(child->rotation(), station->rotation())) > 1 - 1e-5f;
    }

    Object* station{};
    Inform_Mom* inform{};
};

// Five lines of 4 s each after a 1 s wait: they start at 1, 5, 9, 13 and 17, and the end comes at
// 1 + 5 * 4 = 21.
TEST_P(InformMom, EndsTwentyOneSecondsAfterThePressWithOneLineAtATime) {
    const int player = GetParam().player;
    set_player(player);
    mark();
    inform->Interaction();
    frames(1);
    EXPECT_FALSE(inform->controls->active_self());
    EXPECT_FALSE(inform->trails->active_self());
    EXPECT_TRUE(inform->interact_Button.empty()) << "destroyed";
    EXPECT_FALSE(marker(station)->active_self());
    EXPECT_FALSE(station->get_component<BoxCollider>()->enabled());
    EXPECT_FALSE(inform->task2->active_self());
    // Only the chosen child is turned. With players 0 and 3 both keep their rotation, while the
    // lines and the timing stay the same.
    EXPECT_EQ(faces_station(inform->girl), player == 1);
    EXPECT_EQ(faces_station(inform->boy), player == 2);

    const ObjectRef* lines[] = {&inform->sub1, &inform->sub2, &inform->sub3, &inform->sub4,
                                &inform->sub5};
    for (int shown = 0; shown < 5; ++shown) {
        run_to(1 + 4 * shown + kJustAfter);
        SCOPED_TRACE(shown);
        // Looks at all five at each step, so a line left on from the step before is caught as well
        // as one that is missing.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ((*lines[i])->active_self(), i == shown) << "sub" << i + 1;
    }
    run_to(21 + kJustBefore);
    EXPECT_EQ(tasks_done(), 0);
    EXPECT_FALSE(inform->ChangeClothesTask->active_self());
    run_to(21 + kJustAfter);
    EXPECT_FALSE(inform->sub5->active_self());
    EXPECT_TRUE(inform->task3->active_self());
    EXPECT_TRUE(inform->ChangeClothesTask->active_self());
    EXPECT_FALSE(inform->playercam->active_self());
    // Controls come back with the end of this talk. After asking Mom they wait for the continue
    // button instead.
    EXPECT_TRUE(inform->controls->active_self());
    EXPECT_EQ(tasks_done(), 1);
}

// Without a name function the cases are numbered from 0. Choices 0 and 3 stand for a stored value
// that matches neither child.
INSTANTIATE_TEST_SUITE_P(ByCharacter, InformMom,
                         ::testing::Values(Choice{1}, Choice{2}, Choice{0}, Choice{3}));

// --- changing clothes ---

class Wardrobe : public Home {
  protected:
    Wardrobe() {
        house = obj("House");
        station = make_station("ClothesStation", house);
        // Off until a test shows it, because the 4 s camera switch counts from the station's first
        // appearance.
        station->set_active(false);
        cc = station->add_component<Change_Clothes>();
        // Player_Cam and playerCam are two separate fields with different start states, so take
        // care which one a check means. ViewCam and playerCam start as the opening view leaves
        // them, to be exchanged after 4 s.
        for (auto [field, name, on] :
             {std::tuple{&Change_Clothes::InteractButton, "InteractButton", true},
              {&Change_Clothes::Boy, "Boy", true},
              {&Change_Clothes::Girl, "Girl", true},
              {&Change_Clothes::Player_Cam, "Player_Cam", true},
              {&Change_Clothes::Controls, "Controls", true},
              {&Change_Clothes::Second_Camera, "Second_Camera", false},
              {&Change_Clothes::BoyCloths, "BoyCloths", false},
              {&Change_Clothes::GirlClothes, "GirlClothes", false},
              {&Change_Clothes::Task2, "Task2", true},
              {&Change_Clothes::trials2, "trials2", true},
              {&Change_Clothes::ViewCam, "ViewCam", true},
              {&Change_Clothes::playerCam, "playerCam", false},
              {&Change_Clothes::Task3, "Task3", false},
              {&Change_Clothes::trials3, "trials3", false},
              {&Change_Clothes::DummyGirl, "DummyGirl", false},
              {&Change_Clothes::DummyBoy, "DummyBoy", false},
              {&Change_Clothes::Breakfast_Checkpoint, "Breakfast_Checkpoint", false}})
            cc->*field = obj(name, house, on);
        // The figures stand 10 units apart, so the position of the star effect tells which of them
        // it was made for.
        cc->DummyBoy->set_position({5, 0, 0});
        cc->DummyGirl->set_position({-5, 0, 0});
        add_animator(cc->DummyBoy.get(), {"Idle", "Looking Shoes"});
        add_animator(cc->DummyGirl.get(), {"Idle", "Looking Shoes"});
        // Gives a parent a mesh child wearing the old clothes and stores it in the field. It runs
        // after the table above because it needs Boy, Girl and both figures to be set already.
        auto mesh = [&](ObjectRef& field, Object* parent, const char* name) {
            Object* o = obj(name, parent);
            o->add_component<MeshRenderer>()->materials = {old_clothes};
            field = o;
        };
        mesh(cc->boyRend, cc->Boy.get(), "Clothes");
        mesh(cc->GirlRend, cc->Girl.get(), "Clothes");
        mesh(cc->DummyBoyRend, cc->DummyBoy.get(), "Clothes");
        mesh(cc->DummyGirlRend, cc->DummyGirl.get(), "Clothes");
        // The pattern for the star effect. It stays off; the component makes copies of it, which
        // sparkles() counts.
        cc->Stars = obj("Stars", nullptr, false);
        // The order matters: index 0 is the boy's outfit and 1 the girl's, the same numbers as
        // element in the parameter rows.
        cc->Clothes = {boy_outfit, girl_outfit};
    }

    // The previous task shows the station; the player walks over and presses.
    void arrive_and_press() {
        station->set_active(true);
        // This time is counted from the start of the test, so the helper has to be called before
        // any mark(). Passing 4 s here keeps the camera switch out of whatever is timed
        // afterwards.
        run_to(5);  // after the camera switch of first appearance
        cc->Interact_Function();
        frames(1);
    }

    std::shared_ptr<MaterialAsset> worn(const ObjectRef& mesh) {
        // at() throws if the mesh has no material, which shows up as a test failure. Callers
        // compare the returned pointers, so what counts is which asset is worn and not what is in
        // it.
        return mesh->get_component<MeshRenderer>()->materials.at(0);
    }
    std::vector<Object*> sparkles() const {
        std::vector<Object*> out;
        world.for_each_object([&](Object& o) {
            // Matches the name that copies get, so the pattern object "Stars" is not counted.
            if (o.name() == "Stars(Clone)") out.push_back(&o);
        });
        return out;
    }

    std::shared_ptr<MaterialAsset> old_clothes = std::make_shared<MaterialAsset>();
    std::shared_ptr<MaterialAsset> boy_outfit = std::make_shared<MaterialAsset>();
    std::shared_ptr<MaterialAsset> girl_outfit = std::make_shared<MaterialAsset>();
    Object* house{};
    Object* station{};
    Change_Clothes* cc{};
};

// ViewCam and playerCam trade places in one step at 4 s, with no press needed.
TEST_F(Wardrobe, CameraSwitchFourSecondsAfterTheStationAppears) {
    station->set_active(true);
    mark();
    run_to(4 + kJustBefore);
    EXPECT_TRUE(cc->ViewCam->active_self());
    EXPECT_FALSE(cc->playerCam->active_self());
    run_to(4 + kJustAfter);
    EXPECT_FALSE(cc->ViewCam->active_self());
    EXPECT_TRUE(cc->playerCam->active_self());
}

// The chosen child's objects by field name, and the other child's.
struct Outfit {
    // All the names here are field names of Change_Clothes, turned into fields by field(). The
    // last member is the outfit's index in the Clothes list.
    int player;
    const char *child, *wardrobe, *figure, *figure_rend, *child_rend;
    const char *other, *other_wardrobe, *other_rend;
    int element;
    friend void PrintTo(const Outfit& o, std::ostream* os) { *os << o.child; }
};

class WardrobeFor : public Wardrobe, public ::testing::WithParamInterface<Outfit> {
  protected:
    // Looks a field up by its name through member pointers, so that one test body serves both
    // children. A name that is not in the table throws, so a typing error in a parameter row stops
    // the test instead of checking the wrong object.
    ObjectRef& field(const char* name) {
        const std::pair<const char*, ObjectRef Change_Clothes::*> fields[] = {
            {"Boy", &Change_Clothes::Boy},
            {"Girl", &Change_Clothes::Girl},
            {"BoyCloths", &Change_Clothes::BoyCloths},
            {"GirlClothes", &Change_Clothes::GirlClothes},
            {"DummyBoy", &Change_Clothes::DummyBoy},
            {"DummyGirl", &Change_Clothes::DummyGirl},
            {"boyRend", &Change_Clothes::boyRend},
            {"GirlRend", &Change_Clothes::GirlRend},
            {"DummyBoyRend", &Change_Clothes::DummyBoyRend},
            {"DummyGirlRend", &Change_Clothes::DummyGirlRend}};
        for (auto& [n, m] : fields)
            if (std::string(n) == name) return cc->*m;
        throw std::logic_error(name);
    }
};

// Two steps with a button each. The press at the station opens the wardrobe view; the clothes
// button then shows the dressed figure, opens the breakfast station 2 s later and brings the child
// back at 3.5 s. For player 1 the outfit is Clothes[1], for player 2 Clothes[0].
TEST_P(WardrobeFor, DressesTheFigureAndBringsTheChildBackInTheSameClothes) {
    const Outfit& o = GetParam();
    set_player(o.player);
    arrive_and_press();
    EXPECT_TRUE(field(o.wardrobe)->active_self());
    EXPECT_FALSE(field(o.other_wardrobe)->active_self());
    EXPECT_FALSE(field(o.child)->active_self());
    EXPECT_TRUE(field(o.other)->active_self());
    EXPECT_TRUE(cc->Second_Camera->active_self());
    for (auto* f : {&cc->InteractButton, &cc->Task2, &cc->Controls, &cc->trials2, &cc->Player_Cam})
        EXPECT_FALSE((*f)->active_self());

    // The wardrobe view waits for its own button.
    run_to(15);
    EXPECT_FALSE(field(o.figure)->active_self());
    EXPECT_FALSE(cc->Breakfast_Checkpoint->active_self());
    EXPECT_EQ(tasks_done(), 0);

    // The clock restarts at the second button, so the 2 and 3.5 s below count from there, however
    // long the player stayed in the wardrobe view.
    mark();
    cc->Change_Clothes_button();
    frames(1);
    const auto& outfit = cc->Clothes[o.element];
    Object* figure = field(o.figure).get();
    EXPECT_FALSE(field(o.wardrobe)->active_self());
    EXPECT_TRUE(figure->active_self());
    // The cameras go back to how they were before the 4 s switch while the figure is shown, and
    // change again at the end.
    EXPECT_TRUE(cc->ViewCam->active_self());
    EXPECT_FALSE(cc->playerCam->active_self());
    EXPECT_FALSE(cc->Second_Camera->active_self());
    EXPECT_EQ(worn(field(o.figure_rend)), outfit);
    // The child is still hidden at this point but already wears the outfit, so it comes back
    // dressed.
    EXPECT_EQ(worn(field(o.child_rend)), outfit);
    EXPECT_EQ(worn(field(o.other_rend)), old_clothes) << "the other child keeps theirs";
    EXPECT_EQ(figure->get_component<Animator>()->current_state(), "Looking Shoes");
    auto copies = sparkles();
    // ASSERT, because the next line reads the first element and an empty list would be out of
    // range.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->position(), figure->position());
    EXPECT_FALSE(marker(station)->active_self());

    run_to(2 + kJustBefore);
    EXPECT_FALSE(cc->Breakfast_Checkpoint->active_self());
    run_to(2 + kJustAfter);
    EXPECT_TRUE(cc->Breakfast_Checkpoint->active_self());

    run_to(3.5 + kJustBefore);
    EXPECT_TRUE(figure->active_self()) << "the figure is on screen for 3.5 s";
    EXPECT_EQ(tasks_done(), 0);
    run_to(3.5 + kJustAfter);
    EXPECT_FALSE(figure->active_self());
    // The station switches itself off in the same step that shows the child and counts the task,
    // so those later effects must not be lost with it.
    EXPECT_FALSE(station->active_self());
    EXPECT_TRUE(field(o.child)->active_self());
    EXPECT_EQ(worn(field(o.child_rend)), outfit);
    EXPECT_TRUE(cc->playerCam->active_self());
    EXPECT_TRUE(cc->Player_Cam->active_self());
    EXPECT_FALSE(cc->ViewCam->active_self());
    EXPECT_TRUE(cc->Task3->active_self());
    EXPECT_TRUE(cc->trials3->active_self());
    EXPECT_TRUE(cc->Controls->active_self());
    EXPECT_EQ(tasks_done(), 1);
}

// The second row is the first with the two children exchanged. Each row names both sides, since
// the test also checks that the other child and its wardrobe are left alone.
INSTANTIATE_TEST_SUITE_P(
    ByCharacter, WardrobeFor,
    ::testing::Values(Outfit{2, "Boy", "BoyCloths", "DummyBoy", "DummyBoyRend", "boyRend", "Girl",
                             "GirlClothes", "GirlRend", 0},
                      Outfit{1, "Girl", "GirlClothes", "DummyGirl", "DummyGirlRend", "GirlRend",
                             "Boy", "BoyCloths", "boyRend", 1}),
    [](const auto& param_info) { return std::string(param_info.param.child); });

// With player 0 there is no wardrobe, figure, star effect or new outfit. Prompt, marker, breakfast
// station and task count still run on the same times, so the game can go on.
TEST_F(Wardrobe, WithoutAChoiceOnlyTheCommonStepsRun) {
    set_player(0);
    arrive_and_press();
    EXPECT_FALSE(cc->BoyCloths->active_self());
    EXPECT_FALSE(cc->GirlClothes->active_self());
    cc->Boy->set_active(false);  // as neither would be shown by the opening
    cc->Girl->set_active(false);
    mark();
    cc->Change_Clothes_button();
    frames(1);
    EXPECT_FALSE(cc->DummyBoy->active_self());
    EXPECT_FALSE(cc->DummyGirl->active_self());
    EXPECT_FALSE(cc->Task2->active_self());
    EXPECT_FALSE(marker(station)->active_self());
    EXPECT_TRUE(sparkles().empty());
    EXPECT_EQ(worn(cc->boyRend), old_clothes);
    EXPECT_EQ(worn(cc->GirlRend), old_clothes);
    run_to(2 + kJustAfter);
    EXPECT_TRUE(cc->Breakfast_Checkpoint->active_self());
    run_to(3.5 + kJustAfter);
    EXPECT_EQ(tasks_done(), 1);
    EXPECT_FALSE(cc->Boy->active_self());
    EXPECT_FALSE(cc->Girl->active_self());
}

// Player 1 needs Clothes[1], but the list ends at index 0. The figure must still appear and the
// task must still finish, with no material changed on either mesh.
TEST_F(Wardrobe, AShortOutfitListLeavesTheClothesAsTheyAre) {
    set_player(1);
    cc->Clothes = {boy_outfit};  // no girl's outfit
    arrive_and_press();
    cc->Change_Clothes_button();
    frames(1);
    EXPECT_TRUE(cc->DummyGirl->active_self());
    EXPECT_EQ(worn(cc->GirlRend), old_clothes);
    EXPECT_EQ(worn(cc->DummyGirlRend), old_clothes);
    // Marked one frame after the press, so the wait ends slightly later than 3.5 s after it. That
    // is enough here, because only the finish matters and not its exact moment.
    mark();
    run_to(3.5 + kJustAfter);
    EXPECT_EQ(tasks_done(), 1) << "the task still ends";
}

// --- the bike and bedtime ---

TEST_F(Home, TakingTheBikeShowsTheWinScreenTwoSecondsLater) {
    Object* station = make_station("Garage");
    auto* bike = station->add_component<game::Take_Bike>();
    bike->InteractButton = obj("InteractButton", nullptr, true);
    bike->Controls = obj("Controls");
    bike->fading = obj("fading", nullptr, false);
    // The component is handed the object that carries the UI manager; the win screen is reached
    // through it.
    bike->UIManager = &ui->object();
    frames(1);
    mark();
    bike->Interact_button();
    frames(1);
    EXPECT_TRUE(bike->fading->active_self());
    EXPECT_FALSE(bike->InteractButton->active_self());
    EXPECT_FALSE(bike->Controls->active_self());
    // The station goes off within a frame of the press, yet the win screen must still come 2 s
    // later. The wait therefore may not depend on this object staying active.
    EXPECT_FALSE(station->active_self());
    run_to(2 + kJustBefore);
    EXPECT_FALSE(win->active_self());
    run_to(2 + kJustAfter);
    EXPECT_TRUE(win->active_self());
    EXPECT_EQ(world.time_scale(), 0);
    EXPECT_EQ(tasks_done(), 0) << "the chapter's end is not a task";
}

class Bedtime : public Home, public ::testing::WithParamInterface<Choice> {};

// Counted from the press: the sleeping picture replaces the playable part at 1 s, the closing
// picture follows at 8 s and the win screen at 13 s, which puts the end of the sequence itself at
// 11 s.
TEST_P(Bedtime, SleepingPicturesThenTheEndThenTheWinScreen) {
    const int player = GetParam().player;
    set_player(player);
    Object* gameplay = obj("gameplay");
    // Made without a parent, so that hiding the playable part at 1 s does not take the station,
    // and the sequence it runs, down with it.
    Object* station = make_station("Bed");
    auto* sleep = station->add_component<Go_To_Sleep>();
    for (auto [field, name, on] : {std::tuple{&Go_To_Sleep::controls, "controls", true},
                                   {&Go_To_Sleep::task4, "task4", true},
                                   {&Go_To_Sleep::fadimage, "fadimage", false},
                                   {&Go_To_Sleep::sleepingboy, "sleepingboy", false},
                                   {&Go_To_Sleep::sleepinggirl, "sleepinggirl", false},
                                   {&Go_To_Sleep::interact_button, "interact_button", true},
                                   {&Go_To_Sleep::trails, "trails", true},
                                   {&Go_To_Sleep::the_End, "the_End", false},
                                   {&Go_To_Sleep::SleepCam, "SleepCam", false},
                                   {&Go_To_Sleep::sleepImages, "sleepImages", false}})
        sleep->*field = obj(name, gameplay, on);
    sleep->gameplay = gameplay;
    sleep->uimanager = &ui->object();
    // What bedtime shows must not sit inside the playable part it hides.
    for (auto* f : {&sleep->sleepingboy, &sleep->sleepinggirl, &sleep->the_End, &sleep->SleepCam,
                    &sleep->sleepImages, &sleep->fadimage})
        (*f)->set_parent(nullptr);
    frames(1);

    mark();
    sleep->Interaction();
    frames(1);
    EXPECT_FALSE(sleep->task4->active_self());
    EXPECT_FALSE(sleep->controls->active_self());
    EXPECT_FALSE(sleep->trails->active_self());
    EXPECT_TRUE(sleep->interact_button.empty());
    EXPECT_FALSE(marker(station)->active_self());
    // The trigger is switched off along with the prompt, while the station object stays active to
    // carry the sequence.
    EXPECT_FALSE(station->get_component<BoxCollider>()->enabled());
    EXPECT_TRUE(sleep->fadimage->active_self());

    run_to(1 + kJustBefore);
    EXPECT_TRUE(gameplay->active_self());
    run_to(1 + kJustAfter);
    EXPECT_FALSE(gameplay->active_self());
    EXPECT_TRUE(sleep->SleepCam->active_self());
    EXPECT_TRUE(sleep->sleepImages->active_self());
    // With player 0 neither sleeping child is shown, but camera, pictures and the times that
    // follow are the same.
    EXPECT_EQ(sleep->sleepinggirl->active_self(), player == 1);
    EXPECT_EQ(sleep->sleepingboy->active_self(), player == 2);

    run_to(8 + kJustBefore);
    EXPECT_FALSE(sleep->the_End->active_self());
    run_to(8 + kJustAfter);
    EXPECT_TRUE(sleep->the_End->active_self());
    run_to(13 + kJustBefore);
    EXPECT_FALSE(win->active_self());
    run_to(13 + kJustAfter);
    EXPECT_TRUE(win->active_self()) << "the win screen 2 s after the sequence's end";
}

INSTANTIATE_TEST_SUITE_P(ByCharacter, Bedtime, ::testing::Values(Choice{1}, Choice{2}, Choice{0}));

// --- the prompts ---

// Each station offers its prompt while the player body stands in its trigger,
// and only to the player body.
TEST_F(Home, EachStationShowsItsPromptOnlyWhileThePlayerIsInside) {
    // Only this test needs physics. The others call the button methods directly and never enter a
    // trigger.
    world.add_service<PhysicsWorld>();
    // The prompt field is spelled differently from one component to the next, so each case brings
    // a small function that adds the component and sets its prompt. Nothing else is wired, so
    // showing a prompt must work with the other fields empty.
    struct Case {
        const char* name;
        std::function<void(Object* station, Object* prompt)> add;
    };
    const Case cases[] = {
        {"Mom_Subtitles",
         [](Object* s, Object* p) { s->add_component<Mom_Subtitles>()->InteractButton = p; }},
        {"Inform_Mom",
         [](Object* s, Object* p) { s->add_component<Inform_Mom>()->interact_Button = p; }},
        {"Change_Clothes",
         [](Object* s, Object* p) { s->add_component<Change_Clothes>()->InteractButton = p; }},
        {"Eat_Breakfast",
         [](Object* s, Object* p) { s->add_component<game::Eat_Breakfast>()->InteractButton = p; }},
        {"Take_Bike",
         [](Object* s, Object* p) { s->add_component<game::Take_Bike>()->InteractButton = p; }},
        {"Go_To_Sleep",
         [](Object* s, Object* p) { s->add_component<Go_To_Sleep>()->interact_button = p; }},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 100;  // each station on its own patch of ground
        Object* station = make_station(c.name);
        station->set_position({x, 0, 0});
        // A box of size 2 reaches 1 unit from its centre. A body at x + 10 with radius 0.3 is well
        // outside it, and one at x is in the middle.
        station->get_component<BoxCollider>()->size = vec3(2);
        Object* prompt = obj(std::string(c.name) + "Prompt", nullptr, false);
        c.add(station, prompt);

        // The stranger stays in the trigger for the whole case. This also shows that the prompt
        // goes off when the player leaves even though another body is still inside.
        Object* stranger = obj("Walker");
        stranger->set_tag("Untagged");
        stranger->add_component<SphereCollider>()->radius = 0.3f;
        stranger->set_position({x, 0, 0});
        frames(5);
        EXPECT_FALSE(prompt->active_self()) << "not the player";

        Object* player = obj("PlayerBody");
        player->set_tag("Player");
        player->add_component<SphereCollider>()->radius = 0.3f;
        // The player starts outside, so that moving to x is a real entry into the trigger and not
        // an overlap from the first frame.
        player->set_position({x + 10, 0, 0});
        // Trigger changes are picked up by the physics step, so each move is given a few frames
        // before the prompt is checked.
        frames(5);
        EXPECT_FALSE(prompt->active_self());
        player->set_position({x, 0, 0});
        frames(5);
        EXPECT_TRUE(prompt->active_self());
        frames(30);
        EXPECT_TRUE(prompt->active_self()) << "stays while inside";
        player->set_position({x + 10, 0, 0});
        frames(5);
        EXPECT_FALSE(prompt->active_self());
        // A second visit checks that leaving has not used the prompt up.
        player->set_position({x, 0, 0});
        frames(5);
        EXPECT_TRUE(prompt->active_self()) << "again on the way back";
        // Both bodies are recreated for the next station. The frame afterwards lets the removal go
        // through first.
        stranger->destroy();
        player->destroy();
        frames(1);
    }
}

}  // namespace
}  // namespace zd::test
