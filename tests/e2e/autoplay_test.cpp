// The story bot from a fresh install: its exit code and its transcript.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

struct Played {
    int exit_code = -1;
    std::vector<std::string> lines;  // the transcript, stderr mixed in
    std::string text;
};

Played autoplay(const std::vector<std::string>& args, const std::string& events = "/dev/null") {
    std::string cmd = std::string("'") + ZOODAY_BIN + "' autoplay --headless --data-dir '" +
                      e2e::fresh_data_dir() + "' --events '" + events + "'";
    for (auto& a : args) cmd += " '" + a + "'";
    cmd += " 2>&1";
    Played p;
    e2e::Validated out = e2e::run_command(cmd);
    p.exit_code = out.exit_code;
    p.text = out.text;
    std::istringstream in(p.text);
    for (std::string l; std::getline(in, l);) p.lines.push_back(l);
    return p;
}

// Index of the first line at or after `from` holding every piece, or -1.
int find_line(const Played& p, std::initializer_list<std::string> pieces, int from = 0) {
    for (int i = from; i < static_cast<int>(p.lines.size()); ++i) {
        bool all = true;
        for (auto& piece : pieces) all = all && p.lines[i].find(piece) != std::string::npos;
        if (all) return i;
    }
    return -1;
}

TEST(Autoplay, PlaysTheWholeStoryFromAFreshInstallAndListsEveryTaskInOrder) {
    const std::string events = e2e::fresh_data_dir() + "/events.jsonl";
    Played p = autoplay({"--max-time", "1800"}, events);
    ASSERT_EQ(p.exit_code, 0) << p.text;
    // Every step a player takes, in the order of the day: the way in through
    // the menu and the character, then each chapter's tasks (the press that
    // starts a task, or the walk into a station, then its completion), each
    // chapter's win, and back to the menu after bed.
    const std::vector<std::vector<std::string>> steps = {
        {"scene Main_Menu"}, {"Main_Menu.Story_Button"}, {"scene Main_Gameplay"},
        {"Target.Select_Button"},
        // Chapter one: the morning at home.
        {"press", "Mom_Subtitles.Interact_Function"}, {"completed", "Mom_Subtitles"},
        {"press", "Inform_Mom.Interaction"}, {"completed", "Inform_Mom"},
        {"press", "Change_Clothes.Interact_Function"}, {"completed", "Change_Clothes"},
        {"press", "Eat_Breakfast.Interact_button"}, {"completed", "Eat_Breakfast"},
        {"press", "Take_Bike.Interact_button"}, {"chapter won by", "Take_Bike"},
        {"press", "Ui_Manager.Chap1_Next_Button"},
        // Chapter two: the ride to the zoo, the tickets, the friends, the turnstile.
        {"walk to /Chapter2/Stations/Ride_End"},
        {"press", "Buy_Tickets.Interact_Functions"}, {"completed", "Buy_Tickets"},
        {"press", "Zoo_Checkpoint.Interact_Function"}, {"completed", "Zoo_Checkpoint"},
        {"chapter won by", "Final_Checkpoint.Interact_Functions"},
        {"press", "Ui_Manager.Chap2_Next_Button"},
        // Chapter three: the zoo.
        {"completed", "Visit_Stags"}, {"completed", "Zoo_Task1"}, {"completed", "Elephant_Ride"},
        {"completed", "Fruit_Shop"}, {"completed", "Feed_Goriila"}, {"completed", "Feed_Stags"},
        {"completed", "Call_Doctor"}, {"completed", "Cure_Stag"}, {"completed", "Train_Ride"},
        {"completed", "Crocodile_Task"}, {"chapter won by", "TakeScreenshot"},
        {"press", "Ui_Manager.Chap3_Next_Button"},
        // Chapter four: the ride home and bed.
        {"walk to /Chapter4/Stations/Ride_End"}, {"completed", "Home_Checkpoint"},
        {"press", "Go_To_Sleep.Interaction"}, {"chapter won by", "Go_To_Sleep"},
        {"press", "Ui_Manager.Chap4_Next_Button"}, {"scene Main_Menu"},
        {"reached the end of chapter 4: the whole story played, back at the menu"},
    };
    int at = 0;
    for (const auto& step : steps) {
        int i = -1;
        for (int l = at; l < static_cast<int>(p.lines.size()) && i < 0; ++l) {
            bool all = true;
            for (auto& piece : step) all = all && p.lines[l].find(piece) != std::string::npos;
            if (all) i = l;
        }
        ASSERT_GE(i, 0) << "missing, in order: " << step.back() << "\n" << p.text;
        at = i + 1;
    }
    EXPECT_LT(find_line(p, {"stuck"}), 0) << p.text;
    EXPECT_LT(find_line(p, {"as far as it goes"}), 0) << p.text;
    // The drawing camera never stood inside scenery over the whole run.
    EXPECT_LT(find_line(p, {"camera ", " inside "}), 0) << p.text;
    // Each chapter's walks between stations are timed and listed, and none
    // is a long empty trudge (simulated time, at the child's own speed).
    for (int chapter = 1; chapter <= 4; ++chapter) {
        int at_walks = find_line(p, {"walks in chapter " + std::to_string(chapter) + ":", "longest"});
        ASSERT_GE(at_walks, 0) << p.text;
        const std::string& line = p.lines[std::size_t(at_walks)];
        double longest = std::stod(line.substr(line.rfind("longest ") + 8));
        EXPECT_LE(longest, 25.0) << line;
    }

    // The game agrees: each chapter reached and stored once, in order, and
    // no task counted twice within a chapter.
    std::ifstream in(events);
    std::vector<nlohmann::json> levels;
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded() || e.value("ev", "") != "store") continue;
        if (e["key"] == "Level") levels.push_back(e["value"]);
    }
    EXPECT_EQ(levels, (std::vector<nlohmann::json>{1, 2, 3, 4}));
    // The task counter counts every task once, however many the content has:
    // from 1 at the first, one up at each, on through chapter two.
    int expected = 1;
    for (auto& l : p.lines) {
        auto at_task = l.find("  task ");
        if (at_task == std::string::npos || l.find(" completed", at_task) == std::string::npos) continue;
        if (l.find("chapter 3") != std::string::npos) break;
        EXPECT_NE(l.find("  task " + std::to_string(expected++) + " completed"), std::string::npos) << l;
    }
    EXPECT_GT(expected, 2) << p.text;
    std::set<std::string> counted;
    for (auto& l : p.lines) {
        auto at_task = l.find("  task ");
        auto chapter = l.find("chapter ");
        if (at_task == std::string::npos || l.find(" completed", at_task) == std::string::npos) continue;
        std::string key = l.substr(chapter, 10) + l.substr(at_task, l.find(" completed", at_task) - at_task);
        EXPECT_TRUE(counted.insert(key).second) << "counted twice: " << l;
    }
}

// A player who reached chapter two opens its card and rides to the zoo.
TEST(Autoplay, PlaysChapterTwoFromItsCard) {
    const std::string events = e2e::fresh_data_dir() + "/events.jsonl";
    Played p = autoplay({"--chapter", "2", "--max-time", "600", "--watch", "/Chapter2/Stations/Ride_End#position"},
                        events);
    ASSERT_EQ(p.exit_code, 0) << p.text;
    // The bot's runs sample --watch as any run does.
    std::ifstream in(events);
    bool watched = false;
    for (std::string l; std::getline(in, l) && !watched;)
        watched = l.find("\"ev\":\"watch\"") != std::string::npos && l.find("Ride_End") != std::string::npos;
    EXPECT_TRUE(watched) << "no watch event for /Chapter2/Stations/Ride_End in " << events;
    int at = 0;
    for (const char* step : {"Main_Menu.Chapter_Button", "Main_Menu.Chap2", "scene Main_Gameplay",
                             "walk to /Chapter2/Stations/Ride_End", "objective: Buy the tickets",
                             "completed: Buy the tickets", "completed: Meet your friends",
                             "Ui_Manager.Chap2_Next_Button", "reached the end of chapter 2"}) {
        int i = find_line(p, {step}, at);
        ASSERT_GE(i, 0) << "missing, in order: " << step << "\n" << p.text;
        at = i + 1;
    }
    EXPECT_LT(find_line(p, {"Main_Menu.Story_Button"}), 0) << p.text;
}

// Chapter four from its card: the ride home, the front door, bed, and back to the menu.
TEST(Autoplay, PlaysChapterFourToTheMenu) {
    const std::string events = e2e::fresh_data_dir() + "/events.jsonl";
    Played p = autoplay({"--chapter", "4", "--max-time", "600"}, events);
    ASSERT_EQ(p.exit_code, 0) << p.text;
    int at = 0;
    for (const char* step : {"Main_Menu.Chap4", "scene Main_Gameplay", "task 1 completed",
                             "objective: Ride home", "walk to /Chapter4/Stations/Ride_End",
                             "completed: Go in at the front door (Home_Checkpoint.Interact_Function)",
                             "objective: Time for bed", "press", "Go_To_Sleep.Interaction",
                             "Ui_Manager.Chap4_Next_Button", "scene Main_Menu", "reached the end of chapter 4"}) {
        int i = find_line(p, {step}, at);
        ASSERT_GE(i, 0) << "missing, in order: " << step << "\n" << p.text;
        at = i;
    }
}

// Chapter three from its card, as far as the zoo goes: every task up to the
// injured stag, the doctor's call and the cure, the train driven a little
// and left from its more-time panel (not ridden on for an ad), then a clear
// last line at the crocodile pond instead of a stall.
TEST(Autoplay, PlaysChapterThreeToItsWinScreen) {
    Played p = autoplay({"--chapter", "3", "--max-time", "600"});
    ASSERT_EQ(p.exit_code, 0) << p.text;
    int at = 0;
    for (const char* step :
         {"Main_Menu.Chap3", "objective: Go and look at the stags", "Visit_Stags.Interact_Function",
          "Zoo_Task1.Interact_Functions", "Elephant_Ride.Interact_Functions",
          "Fruit_Shop.Interact_Function", "Feed_Goriila.Interaction",
          "completed: Feed the stags", "objective: Call the zoo doctor",
          "walk to /Chapter3/Stations/Call_Doctor/Help_Point", "completed: Call the zoo doctor",
          "objective: Meet the doctor at the stags", "Cure_Stag.Interaction",
          "completed: Cure_Stag.Interaction", "objective: Ride the zoo train",
          "Train_Ride.Interact_Functions", "hold \"Faster\"", "let go of \"Faster\"",
          "More_Time/Get_Off) -> Train_Ride.End_Ride_Function",
          "objective: Walk to the crocodile pond with your friends", "completed: Train_Ride",
          "Crocodile_Task.Interaction", "completed: Crocodile_Task.Interaction",
          "objective: Take a selfie with your friends", "TakeScreenshot.TakeAShot",
          "Ui_Manager.Chap3_Next_Button", "reached the end of chapter 3"}) {
        int i = find_line(p, {step}, at);
        ASSERT_GE(i, 0) << "missing, in order: " << step << "\n" << p.text;
        at = i;
    }
    EXPECT_LT(find_line(p, {"stuck"}), 0) << p.text;
    EXPECT_LT(find_line(p, {"Train_Ride.Earn_Time"}), 0) << "rode on for an ad\n" << p.text;
    // The counter runs from 1 up by one, however many tasks the content has.
    int expected = 1;
    for (const std::string& l : p.lines) {
        const auto at_task = l.find("  task ");
        if (l.find("chapter 3") == std::string::npos || at_task == std::string::npos ||
            l.find(" completed", at_task) == std::string::npos)
            continue;
        EXPECT_NE(l.find("  task " + std::to_string(expected++) + " completed"), std::string::npos) << l;
    }
    EXPECT_GE(expected, 11) << p.text;
}

// What a run did of the story: every task completed, with its chapter and
// name, in order ("chapter 3: task 7 completed: Call the zoo doctor ...").
std::vector<std::string> task_list(const Played& p) {
    std::vector<std::string> out;
    for (auto& l : p.lines) {
        auto task = l.find("  task ");
        auto chapter = l.find("chapter ");
        if (task == std::string::npos || chapter == std::string::npos ||
            l.find(" completed", task) == std::string::npos)
            continue;
        out.push_back(l.substr(chapter, l.find("  ", chapter) - chapter) + ": " +
                      l.substr(task + 2));
    }
    return out;
}

int count_lines(const Played& p, const std::string& piece) {
    int n = 0;
    for (auto& l : p.lines) n += l.find(piece) != std::string::npos;
    return n;
}

// The plain story's run, once per test process.
const Played& plain_story() {
    static const Played p = autoplay({"--max-time", "1800"});
    return p;
}

// A child who taps every button twice plays the same story: the second taps
// that still find their button (the interact buttons above all) run nothing twice.
TEST(Autoplay, TappingEveryButtonTwiceFinishesTheStoryWithTheSameTasks) {
    ASSERT_EQ(plain_story().exit_code, 0) << plain_story().text;
    Played p = autoplay({"--double-tap", "--max-time", "1800"});
    ASSERT_EQ(p.exit_code, 0) << p.text;
    // Most second taps find their button gone; among those that find it is
    // the train's "Drive", which ran the ride twice before.
    EXPECT_GE(count_lines(p, "tap again"), 3) << p.text;
    EXPECT_GE(find_line(p, {"tap again \"Drive\""}), 0) << p.text;
    EXPECT_EQ(count_lines(p, "counted twice"), 0) << p.text;
    EXPECT_EQ(task_list(p), task_list(plain_story())) << p.text;
    EXPECT_GE(find_line(p, {"reached the end of chapter 4: the whole story played"}), 0) << p.text;
}

// A restless child (three seeds): off the path, into fences and the water's
// edge, pause and back, taps off the way, the background and back, between
// every step; the story still reaches bed with the same tasks, none twice.
class RestlessAutoplay : public testing::TestWithParam<int> {};

TEST_P(RestlessAutoplay, StillReachesBedWithTheSameTasks) {
    ASSERT_EQ(plain_story().exit_code, 0) << plain_story().text;
    Played p = autoplay({"--restless", std::to_string(GetParam()), "--max-time", "1800"});
    int dead_end = find_line(p, {"dead end"});
    ASSERT_EQ(p.exit_code, 0) << (dead_end >= 0 ? p.lines[std::size_t(dead_end)] + "\n" : "")
                              << p.text;
    EXPECT_GT(count_lines(p, "restless: "), 10) << p.text;
    EXPECT_EQ(count_lines(p, "counted twice"), 0) << p.text;
    EXPECT_EQ(task_list(p), task_list(plain_story())) << p.text;
    EXPECT_GE(find_line(p, {"reached the end of chapter 4: the whole story played"}), 0) << p.text;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RestlessAutoplay, testing::Values(1, 2, 3));

// The UI check on one screen of each fault: a line too long for its box, a
// button out of its panel, a name under a control; the good panel beside
// them says nothing.
TEST(UiCheck, NamesTextCutOffOrCoveredAndAButtonOutOfItsPanel) {
    Played p = autoplay({"--ui-check", "--content-dir",
                         std::string(E2E_SCRIPTS) + "/ui_check_content", "--max-time", "2"});
    EXPECT_GE(find_line(p, {"ui: \"A line far too long for its box\" (/Canvas/Long_Line) is cut "
                            "off at the bottom"}),
              0)
        << p.text;
    EXPECT_GE(find_line(p, {"ui: /Canvas/Panel/Walk_On sticks out of its panel /Canvas/Panel"}), 0)
        << p.text;
    EXPECT_GE(
        find_line(p, {"ui: \"Mom\" (/Canvas/Speaker_Name) is covered by the control /Canvas/Knob"}),
        0)
        << p.text;
    EXPECT_EQ(count_lines(p, "ui: "), 3) << p.text;
}

// Every screen of the story looked at in the window's size and a phone's
// (915 x 412, landscape), text measured as it is drawn: the story still plays
// to bed, and nothing on any screen is cut off, covered or out of its panel.
TEST(UiCheck, LooksAtEveryScreenOfTheStoryAtTheWindowsSizeAndAPhones) {
    for (const char* size : {"1280x720", "915x412"}) {
        SCOPED_TRACE(size);
        const std::string s = size;
        Played p = autoplay({"--ui-check", "--width", s.substr(0, s.find('x')), "--height",
                             s.substr(s.find('x') + 1), "--max-time", "1800"});
        ASSERT_EQ(p.exit_code, 0) << p.text;
        EXPECT_GE(find_line(p, {"reached the end of chapter 4: the whole story played"}), 0)
            << p.text;
        for (auto& l : p.lines)
            EXPECT_EQ(l.find("ui: "), std::string::npos) << size << " " << l;
    }
}

// The touch check on a phone held sideways: of two small buttons side by
// side the one under its neighbour's grown rect is named, a small one alone
// and a big one are not; every button on the story's way takes taps over 48 dp.
TEST(TouchCheck, NamesAButtonItsNeighbourTakesTheTapsOf) {
    Played p = autoplay({"--touch-check", "--content-dir",
                         std::string(E2E_SCRIPTS) + "/touch_check_content", "--max-time", "2"});
    EXPECT_GE(find_line(p, {"touch: /Canvas/Minus takes taps over 0 x 0 dp", "under 48 dp"}), 0)
        << p.text;
    EXPECT_EQ(count_lines(p, "touch: "), 1) << p.text;
}

TEST(TouchCheck, EveryButtonOnTheStorysWayTakesTapsOver48Dp) {
    Played p = autoplay({"--touch-check", "--max-time", "1800"});
    ASSERT_EQ(p.exit_code, 0) << p.text;
    EXPECT_EQ(count_lines(p, "touch: "), 0) << p.text;
    EXPECT_GE(find_line(p, {"touch check: ", " buttons, 0 under 48 dp"}), 0) << p.text;
    EXPECT_EQ(task_list(p), task_list(plain_story())) << p.text;
}

TEST(Autoplay, AStuckGameEndsNonZeroNamingWhatTheBotWaitedFor) {
    // A scene with a countdown and screens but no button to press or station to reach.
    Played p = autoplay({"--content-dir", std::string(E2E_SCRIPTS) + "/ch1_countdown_content",
                         "--max-time", "600"});
    EXPECT_NE(p.exit_code, 0) << p.text;
    int stuck = find_line(p, {"stuck: waited", "for a button to press"});
    EXPECT_GE(stuck, 0) << p.text;
    // The dead end says where: the place and what the last screen showed.
    EXPECT_GE(find_line(p, {"dead end", " in ", "chapter", "on screen:"}, stuck), 0) << p.text;
}

}  // namespace
