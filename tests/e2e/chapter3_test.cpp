// Chapter three's first half end to end: the real binary and content, from
// the chapter card (so the ads facade is there), judged by the event stream's
// game clock (gt). A timing is right within a frame or two of the story's figure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

using e2e::run_script;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60;
constexpr double kSlack = 2 * kFrame + 1e-6;
const std::string kHud = "/Chapter3/HUD/";
const std::string kCtrl = "/Chapter3/Gameplay/Controls_Canvas/Controls";
const std::string kPrompts = kCtrl + "/Prompts/";

double gt(const json& e) {
    return e.at("gt").get<double>();
}
long frame(const json& e) {
    return e.at("frame").get<long>();
}

// The whole first half, played once for every test here.
const e2e::Run& first_half() {
    static const e2e::Run r =
        run_script(e2e::script_file("ch3_from_menu.zds") + e2e::script_file("ch3_first_half.zds"));
    return r;
}

json first_from(const e2e::Run& r, const std::string& ev, const std::string& key, const json& value,
                long from_frame = -1) {
    for (auto& e : r.where(ev, key, value))
        if (frame(e) >= from_frame) return e;
    return json();
}
json called(const e2e::Run& r, const std::string& what, long from_frame = -1) {
    json e = first_from(r, "trace", "what", what, from_frame);
    EXPECT_FALSE(e.is_null()) << what << " was never called";
    return e;
}
json switched(const e2e::Run& r, const std::string& path, bool on, long from_frame = -1) {
    for (auto& e : r.where("active", "path", path))
        if (e.at("on").get<bool>() == on && frame(e) >= from_frame) return e;
    return json();
}
int ads_between(const e2e::Run& r, long from_frame, long to_frame) {
    int n = 0;
    for (auto& e : r.where("trace", "what", "Ads.ShowAds"))
        if (frame(e) >= from_frame && frame(e) <= to_frame) ++n;
    return n;
}
int times_shown(const e2e::Run& r, const std::string& path) {
    int n = 0;
    for (auto& e : r.where("active", "path", path))
        if (e.at("on").get<bool>()) ++n;
    return n;
}

TEST(ChapterThree, FirstHalfPlaysToTheDoctorsCall) {
    const auto& r = first_half();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(switched(r, kHud + "Tasks/Obj_Doctor", true).is_null());
    EXPECT_FALSE(switched(r, "/Chapter3/Stations/Call_Doctor", true).is_null());
    EXPECT_EQ(r.stored("TAsk"), 6 + r.content_stations) << "and any task the content adds";
}

// The cage views: the panel 5 s after the press, play frozen behind it; going
// on asks for one ad; leaving straight from the panel asks for none of the
// station's own (the task-complete screen's is the only one).
TEST(ChapterThree, CageViewPanelFreezesAndOnlyGoingOnAsksForAnAd) {
    const auto& r = first_half();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    struct View {
        const char* press;
        const char* panel;
        const char* earn;  // nullptr: left from the panel
        const char* leave;
    };
    for (const View& v : {View{"Visit_Stags.Interact_Function", "Views/Stags_More",
                               "Visit_Stags.Earn_Time", "Visit_Stags.Exit_View_Function"},
                          View{"Zoo_Task1.Interact_Functions", "Views/Cheetah_More", nullptr,
                               "Zoo_Task1.Exit_View_Function"}}) {
        SCOPED_TRACE(v.press);
        json press = called(r, v.press);
        json panel = switched(r, kHud + v.panel, true, frame(press));
        ASSERT_FALSE(panel.is_null());
        EXPECT_NEAR(gt(panel) - gt(press), 5.0, kSlack);
        json freeze = first_from(r, "timescale", "value", 0.0, frame(press));
        ASSERT_FALSE(freeze.is_null());
        EXPECT_EQ(frame(freeze), frame(panel));
        json next = called(r, v.earn ? v.earn : v.leave, frame(panel));
        // A second of real time on the panel, no game time.
        EXPECT_GT(next.at("t").get<double>() - panel.at("t").get<double>(), 0.9);
        EXPECT_NEAR(gt(next), gt(panel), 1e-6);
        json complete = switched(r, "/Chapter3/UI/TaskComplete", true, frame(next));
        ASSERT_FALSE(complete.is_null());
        if (v.earn) {
            json leave = called(r, v.leave, frame(next));
            EXPECT_EQ(ads_between(r, frame(next), frame(leave) - 1), 1) << "going on asks once";
            EXPECT_EQ(ads_between(r, frame(leave), frame(complete)), 1) << "the screen's own";
        } else {
            EXPECT_EQ(ads_between(r, frame(panel), frame(complete)), 1) << "only the screen's own";
        }
    }
}

// The cheetah eats only while its view is open: it is sent to its food at
// the press and nothing sends it before.
TEST(ChapterThree, CheetahEatsDuringItsView) {
    const auto& r = first_half();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string cheetah = "/Zoo/Enclosures/Cheetahs/Animals/Cheetah_1";
    json press = called(r, "Zoo_Task1.Interact_Functions");
    json exit = called(r, "Zoo_Task1.Exit_View_Function");
    bool ate_during = false;
    for (auto& e : r.where("param", "path", cheetah)) {
        if (e["name"] != "IsEating" || !e["value"].get<bool>()) continue;
        EXPECT_GE(frame(e), frame(press)) << "ate before the view";
        if (frame(e) <= frame(exit)) ate_during = true;
    }
    EXPECT_TRUE(ate_during);
}

// The elephant ride: the controls hidden from the talk to the third leaving
// step, the panel once at 5 s, and 6 s from the leave button to the screen.
TEST(ChapterThree, ElephantRideControlsPanelAndLeaving) {
    const auto& r = first_half();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    json talk = switched(r, kHud + "Subtitles/Ride_1", true);
    ASSERT_FALSE(talk.is_null());
    json hidden = switched(r, kCtrl, false, frame(talk) - 200);
    ASSERT_FALSE(hidden.is_null());
    EXPECT_NEAR(gt(talk) - gt(hidden), 3.0, kSlack) << "hidden at the talk's first step";
    json board = called(r, "Elephant_Ride.Interact_Functions");
    json panel = switched(r, kHud + "Views/Ride_More", true, frame(board));
    ASSERT_FALSE(panel.is_null());
    EXPECT_NEAR(gt(panel) - gt(board), 5.0, kSlack);
    EXPECT_EQ(times_shown(r, kHud + "Views/Ride_More"), 1);
    json leave = called(r, "Elephant_Ride.End_Ride_Function");
    json back = switched(r, kCtrl, true, frame(hidden));
    ASSERT_FALSE(back.is_null());
    EXPECT_NEAR(gt(back) - gt(leave), 4.0, kSlack) << "shown at the third leaving step";
    json complete = switched(r, "/Chapter3/UI/TaskComplete", true, frame(leave));
    ASSERT_FALSE(complete.is_null());
    EXPECT_NEAR(gt(complete) - gt(leave), 6.0, kSlack);
    EXPECT_EQ(ads_between(r, frame(leave), frame(complete)), 1);
}

// The stall talks on entry: its prompt 10 s after walking up, no press needed.
TEST(ChapterThree, FruitStallPromptTenSecondsAfterEntering) {
    const auto& r = first_half();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    json hidden = switched(r, kHud + "Tasks/Obj_Shop", false);
    ASSERT_FALSE(hidden.is_null());
    json prompt =
        switched(r, "/Chapter3/Stations/Fruit_Stall/Stall_Station/Prompt_Canvas/Prompt_Shop", true);
    ASSERT_FALSE(prompt.is_null());
    EXPECT_NEAR(gt(prompt) - gt(hidden), 10.0, kSlack);
    EXPECT_TRUE(first_from(r, "trace", "what", "Fruit_Shop.Interact_Function").is_null() ||
                frame(called(r, "Fruit_Shop.Interact_Function")) > frame(prompt));
}

// The gorilla goes to the thrown fruit and eats it.
TEST(ChapterThree, GorillaReachesTheThrownFruitAndEats) {
    const auto& r = first_half();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    json press = called(r, "Feed_Goriila.Interaction");
    json fruit = first_from(r, "spawn", "from", "/Chapter3/Templates/Fruit", frame(press));
    ASSERT_FALSE(fruit.is_null());
    EXPECT_NEAR(gt(fruit) - gt(press), 0.8, kSlack);
    bool ate = false;
    for (auto& e : r.where("param", "path", "/Zoo/Enclosures/Gorillas/Animals/Gorilla_1"))
        if (frame(e) > frame(fruit) && e["name"] == "IsEating" && e["value"].get<bool>())
            ate = true;
    EXPECT_TRUE(ate);
}

// The injured stag's cutscene starts with the task-complete screen and waits
// behind it: it plays on only once the player continues.
TEST(ChapterThree, InjuredStagCutsceneWaitsBehindTheTaskCompleteScreen) {
    const auto& r = first_half();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string player = "/Chapter3/Stag_Cutscene/Player";
    json play = first_from(r, "timeline", "path", player);
    ASSERT_FALSE(play.is_null());
    EXPECT_EQ(play["action"], "play");
    json complete = switched(r, "/Chapter3/UI/TaskComplete", true, frame(play));
    ASSERT_FALSE(complete.is_null());
    EXPECT_EQ(frame(complete), frame(play));
    json go_on = called(r, "Ui_Manager.ContinueGame", frame(play));
    json end;
    for (auto& e : r.where("timeline", "path", player))
        if (e["action"] == "end") end = e;
    ASSERT_FALSE(end.is_null());
    // Eight seconds of cutscene, all of them after the screen was closed.
    EXPECT_GT(frame(end), frame(go_on));
    EXPECT_NEAR(gt(end) - gt(play), 8.0, kSlack);
    EXPECT_GT(end.at("t").get<double>() - go_on.at("t").get<double>(), 7.9);
    // Its end hook brings play back: the doctor's objective 2 s later.
    json doctor = switched(r, kHud + "Tasks/Obj_Doctor", true, frame(end));
    ASSERT_FALSE(doctor.is_null());
    EXPECT_NEAR(gt(doctor) - gt(end), 2.0, kSlack);
}

// A "Player" that is neither child: the feeding station closes down (prompt
// gone, trigger off) with no throw and no hand-over.
TEST(ChapterThree, NeitherChildClosesTheFeedingDownWithoutAThrow) {
    auto r =
        run_script(e2e::script_file("ch3_from_menu.zds") + e2e::script_file("ch3_no_child.zds"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    json press = called(r, "Feed_Goriila.Interaction");
    EXPECT_FALSE(
        first_from(r, "destroy", "path", kPrompts + "Prompt_Gorilla", frame(press)).is_null());
    EXPECT_FALSE(switched(r, kCtrl, false, frame(press)).is_null());
    EXPECT_TRUE(first_from(r, "spawn", "from", "/Chapter3/Templates/Fruit").is_null());
    EXPECT_TRUE(switched(r, kHud + "Tasks/Obj_Feed_Stags", true).is_null());
    EXPECT_TRUE(switched(r, "/Chapter3/UI/TaskComplete", true, frame(press)).is_null());
}

// The crocodiles' pond is open to the path: walking into its water fails the
// day, the level-failed screen 2 s later.
TEST(ChapterThree, WalkingIntoTheCrocodilesWaterFailsTheDay) {
    auto r = run_script(
        "store Level 3\nstore Player 1\nwait 1\npress @EndTimeline.Skip\nwait 7\n"
        "enter /Zoo/Enclosures/Crocodile_Pond/Water\nwait 3\nquit\n",
        {"--scene", "Main_Gameplay"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // In at 8 s of game time (1 s, the skip, 7 s).
    json failed = switched(r, "/Chapter3/UI/LevelFailed", true);
    ASSERT_FALSE(failed.is_null());
    EXPECT_NEAR(gt(failed) - 8.0, 2.0, 0.1);
}

// The second half's first stations: the call from the help point sends the
// doctor; the cure station shows its wait panel to a child who is there
// first and swaps it for the prompt the moment he stops at his arrival point,
// the child never leaving; out and back in shows the prompt again; the cure
// counts the task and hands over to the train.
TEST(ChapterThree, CureStationWaitsForTheDoctorThenPrompts) {
    // The first half without its closing quit, then the doctor's part.
    std::string half = e2e::script_file("ch3_first_half.zds");
    half.erase(half.rfind("quit"));
    auto r = run_script(e2e::script_file("ch3_from_menu.zds") + half + e2e::script_file("ch3_doctor.zds"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string me = "/Chapter3/Stations/Call_Doctor/";
    json checkpoint = switched(r, me + "Doctor_Checkpoint", true);
    ASSERT_FALSE(checkpoint.is_null());
    json wait = switched(r, me + "HUD/Wait_Panel", true, frame(checkpoint));
    ASSERT_FALSE(wait.is_null()) << "the wait panel never showed";
    json prompt = switched(r, kPrompts + "Prompt_Cure", true, frame(wait));
    ASSERT_FALSE(prompt.is_null()) << "the prompt never showed";
    json wait_off = switched(r, me + "HUD/Wait_Panel", false, frame(wait));
    ASSERT_FALSE(wait_off.is_null());
    EXPECT_EQ(frame(wait_off), frame(prompt));
    // The doctor walked a while before he arrived (the panel was needed).
    EXPECT_GT(gt(prompt) - gt(wait), 3.0);
    // Leaving hides the prompt; coming back shows it, not the panel.
    json gone = switched(r, kPrompts + "Prompt_Cure", false, frame(prompt));
    ASSERT_FALSE(gone.is_null());
    EXPECT_FALSE(switched(r, kPrompts + "Prompt_Cure", true, frame(gone)).is_null());
    EXPECT_TRUE(switched(r, me + "HUD/Wait_Panel", true, frame(prompt)).is_null());
    json cure = called(r, "Cure_Stag.Interaction");
    EXPECT_FALSE(first_from(r, "spawn", "from", "/Chapter3/Templates/Stars", frame(cure)).is_null());
    EXPECT_FALSE(switched(r, me + "Train_Task", true, frame(cure)).is_null());
    EXPECT_EQ(r.stored("TAsk"), 8 + r.content_stations) << "and any task the content adds";
}

}  // namespace
