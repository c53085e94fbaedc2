// A child's habits end to end: a quick second tap on a button that starts a
// task, and play standing still while a full-screen ad covers the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

using nlohmann::json;

double gt(const json& e) {
    return e.at("gt").get<double>();
}
double t(const json& e) {
    return e.at("t").get<double>();
}
long frame(const json& e) {
    return e.at("frame").get<long>();
}

std::string body(const char* name) {
    std::string s = e2e::script_file(name);
    s.erase(s.rfind("quit"));
    return s;
}

int count_on(const e2e::Run& r, const std::string& path) {
    int n = 0;
    for (auto& e : r.where("active", "path", path)) n += e.at("on").get<bool>();
    return n;
}

// The front door's "Go in" tapped twice, four frames apart, the second tap
// where the prompt was (at the bottom right at this screen size): one
// task-complete screen and "TAsk" up by one.
TEST(DoubleTap, GoInTwiceAtTheFrontDoorCountsOnce) {
    const std::string door = "/Chapter4/Stations/Stage_Door/Door_Station";
    e2e::Run r = e2e::run_script("store Level 4\nstore Player 1\nwait 10\npress @Ui_Manager.ContinueGame\n"
                                 "wait 1\nenter /Chapter4/Stations/Ride_End\nwait 3\nenter " +
                                     door +
                                     "\nframes 2\npress @Home_Checkpoint.Interact_Function\nframes 4\n"
                                     "tap 1137 581\nwait 4\npress @Ui_Manager.ContinueGame\nwait 3\nquit\n",
                                 {"--scene", "Main_Gameplay"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.where("trace", "what", "Home_Checkpoint.Interact_Function").size(), 1u);
    EXPECT_EQ(r.where("trace", "what", "Home_Checkpoint.Home_Tasks").size(), 1u);
    EXPECT_EQ(count_on(r, "/Chapter4/UI/TaskComplete"), 2) << "the opening's and the door's";
    std::vector<json> tasks = r.where("store", "key", "TAsk");
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks.back()["value"], 2);
}

// The train's "Drive" tapped twice, three frames apart: one ride, one
// more-time panel, and after "Get off" and the task's screen play goes on.
TEST(DoubleTap, DriveTwiceRidesOnceAndPlayGoesOnAfterGettingOff) {
    const std::string station = "/Chapter3/Stations/Call_Doctor/Train_Task";
    e2e::Run r =
        e2e::run_script(e2e::script_file("ch3_from_menu.zds") + body("ch3_first_half.zds") +
                        body("ch3_doctor.zds") + "enter " + station +
                        "\nwait 11.5\n"
                        "press @Train_Ride.Interact_Functions\nframes 3\n"
                        "press! @Train_Ride.Interact_Functions\n"
                        "wait 11\npress @Train_Ride.End_Ride_Function\nwait 7\n"
                        "press @Ui_Manager.ContinueGame\nwait 12\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.where("trace", "what", "Train_Ride.Interact_Functions").size(), 1u);
    EXPECT_FALSE(r.of("spent").empty()) << "the second tap did not reach the button";
    EXPECT_EQ(count_on(r, station + "/More_Time"), 1);
    const auto continues = r.where("trace", "what", "Ui_Manager.ContinueGame");
    ASSERT_FALSE(continues.empty());
    const json& go_on = continues.back();
    // Nothing freezes play again after the task's screen is left.
    for (auto& e : r.where("timescale", "value", 0.0))
        EXPECT_LE(frame(e), frame(go_on)) << "play froze again at " << gt(e) << " s";
    EXPECT_EQ(r.stored("TAsk"), 9 + r.content_stations) << "and any task the content adds";
}

// Chapter two's ride, paused and resumed: the interstitial that Resume asks
// for holds the countdown (headless, the ad closes by itself after a second
// of the network's clock), which then runs on from where it stood.
TEST(AdCover, TheRideCountdownStandsUnderAHeadlessAdAndRunsOnAfter) {
    const std::string clock = "/Chapter2/Ride/Ride_HUD/Clock/Countdown";
    // From the menu's chapter card, so that the ads facade of the splash is there.
    e2e::Run r = e2e::run_script(
        "store Level 2\nstore Player 1\nwait 3\npress /RatingDialog/Modal/Panel/Later\nwait 5.2\n"
        "press @Main_Menu.Play_Button\nwait 8\npress @Main_Menu.Chapter_Button\npress "
        "@Main_Menu.Next_Button\n"
        "frames 2\npress @Main_Menu.Chap2\nwait 20\npress @Ui_Manager.pause_Button\nwait 1\n"
        "press @Ui_Manager.Resume_Button\nwait 6\nquit\n",
        {"--watch", clock + "#Timer.time"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    json shown, closed;
    for (auto& e : r.of("adnet"))
        if (e["format"] == "interstitial" && t(e) > 35) {
            if (e["call"] == "show" && e["result"] == "opened" && shown.is_null()) shown = e;
            if (e["call"] == "close" && closed.is_null() && !shown.is_null()) closed = e;
        }
    ASSERT_FALSE(shown.is_null()) << "Resume showed no ad";
    ASSERT_FALSE(closed.is_null());
    EXPECT_NEAR(t(closed) - t(shown), 1.0, 0.05);
    std::vector<json> ticks;
    for (auto& e : r.where("watch", "path", clock))
        if (e["field"] == "Timer.time") ticks.push_back(e);
    double at_show = -1;
    int under = 0, after = 0;
    for (auto& e : ticks) {
        if (frame(e) <= frame(shown)) at_show = e["value"].get<double>();
        if (frame(e) > frame(shown) + 1 && frame(e) <= frame(closed)) ++under;
        if (frame(e) > frame(closed) + 1) ++after;
    }
    EXPECT_EQ(under, 0) << "the countdown ran under the ad";
    EXPECT_GT(after, 100) << "the countdown did not go on after the ad";
    EXPECT_GT(at_show, 150);
    // Where it stands at the end: every second of play but the ad's.
    const double last = ticks.back()["value"].get<double>();
    EXPECT_NEAR(at_show - last, gt(ticks.back()) - gt(shown), 0.1);
    // The ad holds play from its opening to its closing, and the game's own
    // time scale is left as Resume set it.
    json on = r.first("held", "frame", frame(shown)), off = r.first("held", "frame", frame(closed));
    ASSERT_FALSE(on.is_null());
    ASSERT_FALSE(off.is_null());
    EXPECT_TRUE(on["on"].get<bool>());
    EXPECT_FALSE(off["on"].get<bool>());
    EXPECT_EQ(r.where("timescale", "frame", frame(closed)).size(), 0u)
        << "the game's time scale is its own";
}

}  // namespace
