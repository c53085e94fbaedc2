// The countdown: its lagging m:ss label, failing only a full second past
// zero, once, and standing still whenever game time does.
#include "game/screens/Timer.h"

#include "engine/ui/text.h"
#include "screens_fixture.h"

namespace zd::test {
namespace {

using game::Timer;

// Runs a countdown frame by frame beside a real Ui_Manager and checks its label, its remaining
// time and the frame in which it fails. make_timer joins the two by giving the timer a reference
// to the manager's object; step or the inherited frame helpers then move the world on. A failure
// passes from the timer to the manager, which hides the controls at once and brings up the failed
// screen two seconds of game time later. The tests therefore look at both sides.
class TimerTest : public ScreensTest {
  protected:
    TimerTest() { s = make_screens("Chapter"); }

    // The Text sits on the timer's own object and timerLabel is not assigned here. label is
    // overwritten by each call, so it refers to the newest timer's text. time2 is what the first
    // frame displays, whatever start says.
    Timer* make_timer(float start, std::int32_t time2 = 0) {
        Object* o = world.create_object("Countdown");
        label = o->add_component<Text>();
        Timer* t = o->add_component<Timer>();
        t->time = start;
        t->time2 = time2;
        t->Ui_manager = ObjectRef(&s.ui->object());
        return t;
    }
    // One frame of real_delta seconds.
    void step(float real_delta) { world.frame(real_delta); }

    Screens s;
    Text* label = nullptr;
};

TEST_F(TimerTest, LabelShowsThePreviousFramesWholeSeconds) {
    Timer* t = make_timer(65.0f);
    step(kFrame);
    EXPECT_EQ(label->text(), "0:00") << "the first frame shows the scene's starting time2";
    // 65 - 0.02 leaves 64.98, cut to 64. The next frame splits that into 64 / 60 = 1 minute and 64
    // % 60 = 4 seconds.
    EXPECT_EQ(t->time2, 64);
    step(kFrame);
    EXPECT_EQ(label->text(), "1:04");
    EXPECT_EQ(t->minutes, 1);
    EXPECT_EQ(t->seconds, 4);
}

TEST_F(TimerTest, LabelFormat) {
    struct Case {
        std::int32_t whole;
        const char* text;
    };
    // Minutes are not carried into hours: 6001 is 100 * 60 + 1 and reads 100:01. The start of 1000
    // s keeps every case far from failing.
    for (Case c : {Case{125, "2:05"}, Case{9, "0:09"}, Case{0, "0:00"}, Case{60, "1:00"},
                   Case{59, "0:59"}, Case{600, "10:00"}, Case{6001, "100:01"}}) {
        Timer* t = make_timer(1000.0f, c.whole);
        step(kFrame);
        EXPECT_EQ(label->text(), c.text) << c.whole;
        world.destroy_immediate(&t->object());
    }
}

// Quarter-second frames keep the arithmetic exact: the label reaches 0:00 one
// frame after less than a second is left, zero itself is no failure, and the
// level fails in the frame where time reaches -1 s.
TEST_F(TimerTest, FailsOnlyAtMinusOneSecond) {
    Timer* t = make_timer(2.0f, 2);
    std::vector<std::string> labels;
    int failed_at = -1;
    for (int i = 1; i <= 16 && failed_at < 0; ++i) {
        step(0.25f);
        labels.push_back(label->text());
        if (t->islevelfailed) failed_at = i;
    }
    // Frame 1 shows the given 2 and leaves 1.75 s, which is cut to 1. Frame 4 leaves exactly 1.0,
    // so frame 5 still shows 0:01, and the 0.75 s it leaves appears as 0:00 in frame 6.
    EXPECT_EQ(labels, (std::vector<std::string>{"0:02", "0:01", "0:01", "0:01", "0:01", "0:00",
                                                "0:00", "0:00", "0:00", "0:00", "0:00", "0:00"}));
    EXPECT_EQ(failed_at, 12) << "2 s + 1 s past zero at 0.25 s a frame";
    EXPECT_FLOAT_EQ(t->time, -1.0f);
    EXPECT_FALSE(s.controls->active_self()) << "LevelFailed has begun";
    // The failed screen is still hidden because the sequence first waits two seconds of game time.
    EXPECT_FALSE(s.levelfailed->active_self());
}

TEST_F(TimerTest, NearZeroShowsZeroWithoutFailing) {
    Timer* t = make_timer(0.4f);
    for (int i = 0; i < 10; ++i) step(0.1f);  // down to -0.6
    EXPECT_EQ(label->text(), "0:00");
    EXPECT_FALSE(t->islevelfailed);
    EXPECT_TRUE(s.controls->active_self());
    for (int i = 0; i < 4; ++i) step(0.1f);  // -1.0 within rounding
    // Ten steps of 0.1 and then four more end at about -1.0, where rounding may fall on either
    // side. This fifteenth step goes to about -1.1 and settles it, so the flag is not checked
    // before.
    step(0.1f);
    EXPECT_TRUE(t->islevelfailed);
}

TEST_F(TimerTest, FailureBringsTheFailedScreenAndHappensOnce) {
    Timer* t = make_timer(0.0f);
    // Three steps reach -0.9, which still cuts to 0. The next 0.15 gives -1.05 and fails the
    // level.
    for (int i = 0; i < 3; ++i) step(0.3f);
    ASSERT_FALSE(t->islevelfailed);
    step(0.15f);
    ASSERT_TRUE(t->islevelfailed);
    const float frozen_at = t->time;
    const std::string shown = label->text();
    seconds(2.1f);
    EXPECT_TRUE(s.levelfailed->active_self());
    EXPECT_EQ(scale(), 0);
    EXPECT_EQ(ads_requested(), 1);
    s.ui->call("Restart_Button");  // play resumes, yet the countdown stays stopped
    // Three running seconds would be enough for a second failure to finish its two-second wait and
    // request another ad, so an unchanged count proves that none was started.
    seconds(3);
    EXPECT_EQ(t->time, frozen_at);
    EXPECT_EQ(label->text(), shown);
    EXPECT_EQ(ads_requested(), 2) << "only the restart's ad; the failure started once";
}

TEST_F(TimerTest, StandsStillWhilePausedOrInactive) {
    Timer* t = make_timer(30.0f);
    seconds(1);
    s.ui->call("pause_Button");
    frames(1);  // the label catches up with the last running frame, then stops
    const float before = t->time;
    const std::string shown = label->text();
    seconds(5);
    EXPECT_EQ(t->time, before);
    EXPECT_EQ(label->text(), shown);
    s.ui->call("Resume_Button");
    seconds(1);
    // The remaining time is the result of some fifty float subtractions, hence a tolerance here
    // and exact equality while paused.
    EXPECT_NEAR(t->time, before - 1.0f, 1e-3f);

    t->object().set_active(false);
    seconds(5);
    EXPECT_NEAR(t->time, before - 1.0f, 1e-3f);
    t->object().set_active(true);
    seconds(1);
    EXPECT_NEAR(t->time, before - 2.0f, 1e-3f) << "it resumes where it stopped";
}

TEST_F(TimerTest, FailingWithAnInactiveManagerStillStops) {
    Timer* t = make_timer(0.0f);
    s.ui->object().set_active(false);
    // Six quarter seconds go to -1.5, past the failing point. The timer marks itself failed even
    // though the inactive manager does not run the sequence.
    for (int i = 0; i < 6; ++i) step(0.25f);
    EXPECT_TRUE(t->islevelfailed);
    seconds(3);
    EXPECT_FALSE(s.levelfailed->active_self());
    EXPECT_EQ(scale(), 1);
    const float frozen_at = t->time;
    s.ui->object().set_active(true);
    seconds(3);
    EXPECT_EQ(t->time, frozen_at);
    EXPECT_FALSE(s.levelfailed->active_self()) << "the missed failure is not tried again";
}

TEST_F(TimerTest, NegativeStartFailsOnTheFirstFrame) {
    // 50 s remain, yet the negative time2 alone is enough to fail the level.
    Timer* t = make_timer(50.0f, -1);
    step(kFrame);
    EXPECT_TRUE(t->islevelfailed);
    EXPECT_EQ(label->text(), "") << "no label is written for a negative time2";
}

}  // namespace
}  // namespace zd::test
