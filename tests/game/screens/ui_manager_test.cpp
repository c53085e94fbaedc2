// The in-game screens: what each button shows and hides, the time scale that
// goes with it, the interstitial requests and the task counter.
#include "screens_fixture.h"

namespace zd::test {
namespace {

using game::Ui_Manager;

// Presses the in-game buttons by operation name and reads the results from the active flags of the
// screen objects, the time scale, the stored task counter and the count of ad requests. Operations
// act within the call, while the two end sequences need frames of running game time before their
// screen comes up. A frozen time scale holds those waits and other delayed calls back. The fixture
// builds one screen set per test; the manager used by static calls is the shared Instance, which
// the fixture clears afterwards.
class UiManagerTest : public ScreensTest {
  protected:
    UiManagerTest() { s = make_screens("Chapter"); }
    // The assertion leaves this helper only, so a test goes on to its own checks after a failed
    // press.
    void press(const char* op) { ASSERT_TRUE(s.ui->call(op)) << op; }
    Screens s;
};

TEST_F(UiManagerTest, TaskCompleteFreezesPlayUntilContinue) {
    frames(1);
    // Starting from 4 instead of an absent key shows that the counter is raised by one, to 5, and
    // not simply set.
    store->set_int(keys::kTask, 4);
    // A delayed call stands for the rest of the world: nothing moves behind the screen.
    auto* ticker = world.create_object("Clock")->add_component<Ticker>();
    ticker->invoke("Beep", 0.1f);

    press("StopGame");
    EXPECT_EQ(scale(), 0);
    EXPECT_TRUE(s.complete->active_self());
    EXPECT_FALSE(s.controls->active_self());
    EXPECT_FALSE(s.tasks->active_self());
    EXPECT_EQ(ads_requested(), 1);
    EXPECT_EQ(key(keys::kTask), 5);

    // Three seconds of frames are thirty times the ticker's 0.1 s delay, so a call that ignored
    // the time scale would have fired by now.
    seconds(3);
    EXPECT_EQ(ticker->beeps, 0) << "the delayed call waits behind the frozen screen";
    EXPECT_TRUE(s.complete->active_self());

    press("ContinueGame");
    EXPECT_EQ(scale(), 1);
    EXPECT_FALSE(s.complete->active_self());
    EXPECT_TRUE(s.controls->active_self());
    EXPECT_TRUE(s.tasks->active_self());
    EXPECT_EQ(ads_requested(), 1) << "continuing asks for no second ad";
    seconds(0.2f);
    EXPECT_EQ(ticker->beeps, 1) << "play goes on after continue";
}

// "IsAdOff" nonzero skips the screen and the ad; the counter rises either way.
struct AdOffCase {
    const char* name;
    // False leaves the key out of the store, which tests the default apart from a stored zero.
    bool stored;
    std::int32_t value;
    bool screen;
};

class StopGameAdOff : public UiManagerTest, public ::testing::WithParamInterface<AdOffCase> {};

TEST_P(StopGameAdOff, ShowsTheScreenOnlyWhenAdsAreOn) {
    const AdOffCase& c = GetParam();
    if (c.stored) store->set_int(keys::kIsAdOff, c.value);
    frames(1);
    press("StopGame");
    // The second press shows that nothing is limited to once: two presses give two ad requests
    // with ads on, and a count of 2 in either mode.
    press("StopGame");
    EXPECT_EQ(scale(), c.screen ? 0.0f : 1.0f);
    EXPECT_EQ(s.complete->active_self(), c.screen);
    EXPECT_EQ(s.controls->active_self(), !c.screen);
    EXPECT_EQ(s.tasks->active_self(), !c.screen);
    EXPECT_EQ(ads_requested(), c.screen ? 2 : 0);
    EXPECT_EQ(key(keys::kTask), 2);
}

// The -3 case pins the condition as nonzero: a test for values above zero would wrongly show the
// screen.
INSTANTIATE_TEST_SUITE_P(Keys, StopGameAdOff,
                         ::testing::Values(AdOffCase{"absent", false, 0, true},
                                           AdOffCase{"zero", true, 0, true},
                                           AdOffCase{"one", true, 1, false},
                                           AdOffCase{"negative", true, -3, false}),
                         [](auto& p) { return std::string(p.param.name); });

TEST_F(UiManagerTest, AdOffHidesAScreenLeftOpen) {
    s.complete->set_active(true);
    s.controls->set_active(false);
    // The state is that of an open task screen. With ads off StopGame must undo it, not just skip
    // showing the screen, or play would stay frozen.
    world.set_time_scale(0);
    store->set_int(keys::kIsAdOff, 1);
    press("StopGame");
    EXPECT_EQ(scale(), 1);
    EXPECT_FALSE(s.complete->active_self());
    EXPECT_TRUE(s.controls->active_self());
}

TEST_F(UiManagerTest, PauseAndResume) {
    frames(1);
    press("pause_Button");
    EXPECT_EQ(scale(), 0);
    EXPECT_FALSE(s.controls->active_self());
    EXPECT_TRUE(s.pause->active_self());
    EXPECT_FALSE(s.tasks->active_self());
    EXPECT_EQ(ads_requested(), 0);
    const double frozen = world.time().game;
    seconds(1);
    // Exact equality holds because frames at scale 0 add nothing to the game clock.
    EXPECT_EQ(world.time().game, frozen);

    press("Resume_Button");
    EXPECT_EQ(scale(), 1);
    EXPECT_TRUE(s.controls->active_self());
    EXPECT_FALSE(s.pause->active_self());
    EXPECT_TRUE(s.tasks->active_self());
    EXPECT_EQ(ads_requested(), 1) << "resuming asks for an interstitial";
}

TEST_F(UiManagerTest, ExitConfirmationOverPauseKeepsTimeFrozen) {
    // Yes_Button changes the scene, so this test needs the service that the common fixture leaves
    // out.
    auto& scenes = world.add_service<SceneManager>(screens_content());
    store->set_int(keys::kLevel, 2);
    press("pause_Button");
    press("Exit_Button");
    EXPECT_TRUE(s.exit->active_self());
    EXPECT_TRUE(s.pause->active_self()) << "the confirmation lies over the pause menu";
    EXPECT_EQ(scale(), 0);

    press("No_Button");
    EXPECT_FALSE(s.exit->active_self());
    EXPECT_TRUE(s.pause->active_self());
    EXPECT_EQ(scale(), 0);
    // The frame gives a wrongly requested scene change the chance to happen before the trace is
    // checked.
    frames(1);
    EXPECT_TRUE(world.trace().of_kind("scene").empty());

    press("Exit_Button");
    press("Yes_Button");
    EXPECT_EQ(scale(), 0) << "the menu puts the time scale back itself";
    // The change of scene takes effect in the frame after the press, and the old chapter root goes
    // with it.
    frames(1);
    EXPECT_EQ(scenes.current_scene(), "Main_Menu");
    EXPECT_NE(world.find("/Menu"), nullptr);
    EXPECT_EQ(world.find("/Chapter"), nullptr);
    EXPECT_EQ(key(keys::kLevel), 2) << "leaving keeps the chapter reached";
}

TEST_F(UiManagerTest, ExitLeavesTimeAsItIs) {
    frames(1);
    press("Exit_Button");
    // Exit_Button does not touch the time scale: it stays 1 here and stays 0 when opened over the
    // pause menu.
    EXPECT_EQ(scale(), 1);
    EXPECT_TRUE(s.exit->active_self());
    EXPECT_TRUE(s.controls->active_self());
}

// Restart from any frozen screen: play resumes, every screen goes, the loading
// screen (which reloads the gameplay scene) shows, and "Level" is kept.
struct RestartCase {
    const char* name;
    const char* before;  // the operation or sequence that brings the screen up
};

class RestartFrom : public UiManagerTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartFrom, KeepsTheChapterAndShowsLoading) {
    store->set_int(keys::kLevel, 3);
    frames(1);
    std::string before = GetParam().before;
    // Pausing is an operation, while the two end screens come from sequences, so they are started
    // through different calls.
    if (before == "pause_Button")
        press("pause_Button");
    else
        ASSERT_TRUE(s.ui->start_sequence(before));
    // Long enough for the two-second wait of the end sequences. After a pause the time is frozen
    // and these frames change nothing.
    seconds(2.5f);
    // Opening the confirmation on top gives the restart a second screen to hide.
    press("Exit_Button");
    ASSERT_EQ(scale(), 0);
    // The end screens have already requested an ad and the pause has not, so the restart's own
    // request is measured as a difference.
    const int ads = ads_requested();

    press("Restart_Button");
    EXPECT_EQ(scale(), 1);
    for (Object* o : {s.pause, s.levelfailed, s.win, s.exit})
        EXPECT_FALSE(o->active_self()) << o->name();
    EXPECT_TRUE(s.loading->active_self());
    EXPECT_EQ(key(keys::kLevel), 3);
    EXPECT_EQ(ads_requested(), ads + 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, RestartFrom,
                         ::testing::Values(RestartCase{"pause", "pause_Button"},
                                           RestartCase{"failed", "LevelFailed"},
                                           RestartCase{"won", "LevelPassed"}),
                         [](auto& p) { return std::string(p.param.name); });

// Both end sequences: controls go at once, the screen comes 2 s of game time
// later with the time frozen, the objective panel hidden and an ad requested.
struct EndCase {
    const char* sequence;
    // A pointer to member picks the screen out of whichever Screens the test built, so one test
    // body serves both sequences.
    Object* Screens::*screen;
};

class EndScreen : public UiManagerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndScreen, ComesTwoSecondsLater) {
    frames(1);
    ASSERT_TRUE(s.ui->start_sequence(GetParam().sequence));
    Object* screen = s.*(GetParam().screen);
    EXPECT_FALSE(s.controls->active_self());
    seconds(1.9f);
    EXPECT_FALSE(screen->active_self());
    EXPECT_TRUE(s.tasks->active_self());
    EXPECT_EQ(scale(), 1) << "the world keeps running meanwhile";
    EXPECT_EQ(ads_requested(), 0);
    // 1.9 s is 95 frames and 0.12 s is 6, together 101 frames or 2.02 s. The extra frame keeps
    // rounding in the summed time from leaving the wait just short of 2 s.
    seconds(0.12f);
    EXPECT_TRUE(screen->active_self());
    EXPECT_FALSE(s.tasks->active_self());
    EXPECT_EQ(scale(), 0);
    EXPECT_EQ(ads_requested(), 1);
}

TEST_P(EndScreen, WaitStandsStillWhileFrozen) {
    frames(1);
    ASSERT_TRUE(s.ui->start_sequence(GetParam().sequence));
    seconds(1);
    world.set_time_scale(0);
    seconds(5);
    Object* screen = s.*(GetParam().screen);
    EXPECT_FALSE(screen->active_self());
    world.set_time_scale(1);
    // 50 running frames before the freeze and 51 after it make 2.02 s. The five frozen seconds
    // count for nothing.
    seconds(1.02f);
    EXPECT_TRUE(screen->active_self());
}

TEST_P(EndScreen, InactiveManagerDoesNothing) {
    frames(1);
    s.ui->object().set_active(false);
    // start_on reports the refusal as false. Not even the first step runs, so the controls stay
    // visible.
    EXPECT_FALSE(Ui_Manager::start_on(ObjectRef(&s.ui->object()), GetParam().sequence));
    seconds(3);
    EXPECT_TRUE(s.controls->active_self());
    EXPECT_FALSE((s.*(GetParam().screen))->active_self());
    EXPECT_EQ(scale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Sequences, EndScreen,
                         ::testing::Values(EndCase{"LevelFailed", &Screens::levelfailed},
                                           EndCase{"LevelPassed", &Screens::win}),
                         [](auto& p) { return std::string(p.param.sequence); });

TEST_F(UiManagerTest, InstanceIsTheManagerActivatedLast) {
    EXPECT_EQ(Ui_Manager::Instance, s.ui);
    Object* later = world.create_object("Later");
    later->set_active(false);
    // The second set hangs under an inactive parent, which delays the moment its manager takes
    // over Instance.
    Screens second = make_screens("Second", later);
    EXPECT_EQ(Ui_Manager::Instance, s.ui) << "a manager under an inactive root has not woken yet";
    later->set_active(true);
    EXPECT_EQ(Ui_Manager::Instance, second.ui);
    later->set_active(false);
    s.root->set_active(false);
    // Switching the first root off and on again would hand Instance back to it if every activation
    // counted.
    s.root->set_active(true);
    EXPECT_EQ(Ui_Manager::Instance, second.ui) << "only the first activation counts";

    Ui_Manager::complete_task();
    // The call reaches the second manager although its root is inactive; active_self reads the
    // object's own flag, whatever its parents are.
    EXPECT_TRUE(second.complete->active_self());
    EXPECT_FALSE(s.complete->active_self());

    world.destroy(later);
    // destroy takes effect with the frame, unlike destroy_immediate. Instance then becomes null
    // and does not fall back to the first manager, which still exists.
    frames(1);
    EXPECT_EQ(Ui_Manager::Instance, nullptr);
    Ui_Manager::complete_task();  // nobody to complete it: nothing happens
    // The 1 comes from the earlier complete_task; the call without a manager adds nothing.
    EXPECT_EQ(key(keys::kTask), 1);
}

TEST_F(UiManagerTest, MissingScreensAreSkipped) {
    // A screen set without some screens (a chapter's scene data left them out).
    s.ui->TaskComplete = ObjectRef();
    s.ui->Tasks = ObjectRef();
    press("StopGame");
    EXPECT_EQ(scale(), 0);
    EXPECT_FALSE(s.controls->active_self());
    // The count and the freeze do not depend on the missing objects, and the controls that are
    // present are still hidden.
    EXPECT_EQ(key(keys::kTask), 1);
    press("ContinueGame");
    EXPECT_EQ(scale(), 1);
}

TEST_F(UiManagerTest, NoAdsFacadeStillFreezes) {
    // Removed at once, so that Ads::Calling is already null when the first button is pressed.
    world.destroy_immediate(world.find("/AdsFacade"));
    ASSERT_EQ(game::Ads::Calling, nullptr);
    press("StopGame");
    press("ContinueGame");
    press("pause_Button");
    press("Resume_Button");
    EXPECT_EQ(scale(), 1);
    EXPECT_EQ(key(keys::kTask), 1);
}

}  // namespace
}  // namespace zd::test
