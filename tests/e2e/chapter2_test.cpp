// Chapter two end to end: the ride's countdown, the ticket booth and the
// crowds' regeneration key, judged by the event stream's game clock (gt).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

using e2e::run_script;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60;
constexpr double kSlack = 2 * kFrame + 1e-6;

double gt(const json& e) { return e.at("gt").get<double>(); }

// Chapter two opened straight from the gameplay scene, as the chapter card does.
std::string chapter2(int player, const std::string& rest) {
    return "store Level 2\nstore Player " + std::to_string(player) + "\n" + rest;
}

std::vector<double> times_shown(const e2e::Run& r, const std::string& path) {
    std::vector<double> out;
    for (auto& e : r.where("active", "path", path))
        if (e.at("on").get<bool>()) out.push_back(gt(e));
    return out;
}

double called_at(const e2e::Run& r, const std::string& what) {
    json e = r.first("trace", "what", what);
    return e.is_null() ? -1 : gt(e);
}

TEST(ChapterTwo, TheRideFailsWhenTheCountdownRunsOutAndTryAgainRidesAgain) {
    auto r = run_script(chapter2(1, "wait 193\npress @Ui_Manager.Restart_Button\nwait 9\nquit\n"),
                        {"--scene", "Main_Gameplay"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The opening hands the bike over at 7 s; the clock starts with it from 3:00.
    auto rides = times_shown(r, "/Chapter2/Ride");
    ASSERT_EQ(rides.size(), 2u) << "the ride, then the ride again after Try again";
    EXPECT_NEAR(rides[0], 7, kSlack);
    auto labels = r.where("text", "path", "/Chapter2/Ride/Ride_HUD/Clock/Countdown");
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0]["text"], "2:59");
    EXPECT_NEAR(gt(labels[0]), rides[0], 0.1);
    // A second past zero the level fails; its screen follows 2 s later, frozen.
    auto failed = r.first("active", "path", "/Chapter2/UI/LevelFailed");
    ASSERT_FALSE(failed.is_null());
    EXPECT_NEAR(gt(failed), rides[0] + 181 + 2, 0.1);
    EXPECT_EQ(r.stored("Level"), json(2)) << "a failed ride keeps the chapter";
    EXPECT_EQ(r.where("scene", "name", "Main_Gameplay").size(), 2u);
}

struct Booth {
    int player;
    int sparkles;
};

class TicketBooth : public testing::TestWithParam<Booth> {};

// At the gate: the talk runs 15 s from the press and completes the task
// whatever the character; the sparkle only comes for a chosen child.
TEST_P(TicketBooth, TalkSparkleAndHandOver) {
    const Booth c = GetParam();
    // The booth's character check comes 12 s into the talk: a value stored
    // after riding in stands for a character neither girl nor boy.
    std::string choose = c.player == 3 ? "store Player 3\n" : "";
    auto r = run_script(chapter2(c.player == 3 ? 1 : c.player,
                                 "wait 8\nenter /Chapter2/Stations/Ride_End\nwait 1\n" + choose +
                                     "enter #Buy_Tickets\nframes 2\npress @Buy_Tickets.Interact_Functions\n"
                                     "wait 16\nquit\n"),
                        {"--scene", "Main_Gameplay"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const double press = called_at(r, "Buy_Tickets.Interact_Functions");
    ASSERT_GT(press, 0);
    // The zoo's shuttle trains play a clip of the same name: the seller's own.
    nlohmann::json seller;
    for (auto& e : r.where("anim", "state", "Take 001"))
        if (e["path"] == "/Chapter2/Walk/Ticket_Seller") {
            seller = e;
            break;
        }
    ASSERT_FALSE(seller.is_null());
    EXPECT_NEAR(gt(seller) - press, 5, kSlack);
    // Both children take their tickets, the chosen one and the other.
    std::vector<std::string> takers;
    for (auto& e : r.where("anim", "state", "TakeBottle")) {
        takers.push_back(e["path"]);
        EXPECT_NEAR(gt(e) - press, 10, kSlack);
    }
    EXPECT_EQ(takers, (std::vector<std::string>{"/Chapter2/Walk/Boy", "/Chapter2/Walk/Girl"}));
    auto sparkles = r.where("spawn", "from", "/Chapter2/Templates/Stars");
    ASSERT_EQ(static_cast<int>(sparkles.size()), c.sparkles);
    for (auto& s : sparkles) EXPECT_NEAR(gt(s) - press, 12, kSlack);
    auto next = times_shown(r, "/Chapter2/Stations/Stage_Friends");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NEAR(next[0] - press, 15, kSlack);
    EXPECT_EQ(r.stored("TAsk"), json(1));
}

INSTANTIATE_TEST_SUITE_P(ByCharacter, TicketBooth, testing::Values(Booth{1, 1}, Booth{2, 1}, Booth{3, 0}),
                         [](const auto& p) { return "Player" + std::to_string(p.param.player); });

TEST(ChapterTwo, SpaceRegeneratesTheStreetCrowdOncePerRelease) {
    auto r = run_script(chapter2(1, "wait 9\nkeydown Space\nwait 2\nkeyup Space\nwait 1\n"
                                    "keydown Space\nframes 1\nkeyup Space\nwait 1\nquit\n"),
                        {"--scene", "Main_Gameplay"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Spawns of the front street's crowd, in whole generations after its first.
    std::vector<double> spawns;
    for (auto& e : r.of("spawn"))
        if (e["path"].get<std::string>().starts_with("/City_Life/Crowds/Crowd_North/")) spawns.push_back(gt(e));
    ASSERT_FALSE(spawns.empty());
    const double first = spawns.front();
    std::size_t generation = 0;
    for (double t : spawns) generation += (t - first) < 0.5;
    ASSERT_GT(generation, 0u);
    ASSERT_EQ(spawns.size(), 3 * generation) << "the first crowd, then one more per release";
    EXPECT_GT(spawns[generation], 9 + 2) << "holding the key generates nothing";
    EXPECT_NEAR(spawns[2 * generation] - spawns[generation], 1 + kFrame, 0.05);
}

}  // namespace
