// The zoo train end to end: chapter three played to the station, the ride
// driven with its real controls, judged by the event stream. The numbers
// the screen does not print (the speed, the train's place) come from
// --watch; a timing is right within a frame or two of the story's figure.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

using nlohmann::json;

constexpr double kFrame = 1.0 / 60;
constexpr double kSlack = 2 * kFrame + 1e-6;
const std::string kStation = "/Chapter3/Stations/Call_Doctor/Train_Task";
const std::string kRide = kStation + "/Ride";
const std::string kEngine = kRide + "/Train/Engine";
const std::string kControls = kRide + "/Controls";
const std::string kGirl = "/Chapter3/Gameplay/Girls/Girl";

double gt(const json& e) {
    return e.at("gt").get<double>();
}
long frame(const json& e) {
    return e.at("frame").get<long>();
}

// Chapter three from its card to the station, then the ride (ch3_train.zds).
const e2e::Run& ride() {
    static const e2e::Run r = [] {
        auto body = [](const char* name) {
            std::string s = e2e::script_file(name);
            s.erase(s.rfind("quit"));
            return s;
        };
        return e2e::run_script(
            e2e::script_file("ch3_from_menu.zds") + body("ch3_first_half.zds") +
                body("ch3_doctor.zds") + e2e::script_file("ch3_train.zds"),
            {"--watch", kEngine + "#position", "--watch", kControls + "#TrainManager.speed",
             "--watch", kRide + "/Track#FollowVertMid.TrainSpeed", "--watch",
             kControls + "#AudioSource.pitch", "--watch",
             "/Zoo/Railway/Shuttle_East/Train#position", "--watch",
             "/Zoo/Railway/Shuttle_West/Train#position", "--watch", kGirl + "#position"});
    }();
    return r;
}

// The watched values of one field of one object, in order.
std::vector<json> watched(const e2e::Run& r, const std::string& path, const std::string& field) {
    std::vector<json> out;
    for (auto& e : r.where("watch", "path", path))
        if (e.at("field") == field) out.push_back(e);
    return out;
}
double value(const json& e) {
    return e.at("value").get<double>();
}
json called(const e2e::Run& r, const std::string& what, long from_frame = -1,
            const std::string& on = {}) {
    for (auto& e : r.where("trace", "what", what))
        if (frame(e) >= from_frame && (on.empty() || e.at("path") == on)) return e;
    ADD_FAILURE() << what << " was never called";
    return json();
}
json switched(const e2e::Run& r, const std::string& path, bool on, long from_frame = -1) {
    for (auto& e : r.where("active", "path", path))
        if (e.at("on").get<bool>() == on && frame(e) >= from_frame) return e;
    return json();
}

TEST(TrainRide, PlaysThroughToTheCrocodilePond) {
    const auto& r = ride();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.stored("TAsk"), 9 + r.content_stations) << "and any task the content adds";
    EXPECT_TRUE(r.err.find("--watch") == std::string::npos) << r.err;
}

// Ten seconds after the press the panel freezes play: once, the train
// standing where it is, while the speed-up held through it keeps counting.
TEST(TrainRide, MoreTimePanelOnceTenSecondsInTrainStandsButtonStillCounts) {
    const auto& r = ride();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    json press = called(r, "Train_Ride.Interact_Functions");
    json panel = switched(r, kStation + "/More_Time", true, frame(press));
    ASSERT_FALSE(panel.is_null());
    EXPECT_NEAR(gt(panel) - gt(press), 10.0, kSlack);
    int shown = 0;
    for (auto& e : r.where("active", "path", kStation + "/More_Time"))
        shown += e.at("on").get<bool>();
    EXPECT_EQ(shown, 1);
    json freeze;
    for (auto& e : r.where("timescale", "value", 0.0))
        if (freeze.is_null() && frame(e) >= frame(press)) freeze = e;
    ASSERT_FALSE(freeze.is_null());
    EXPECT_EQ(frame(freeze), frame(panel));

    json earn = called(r, "Train_Ride.Earn_Time", frame(panel));
    int moves = 0, changes = 0;
    double last = -1;
    for (auto& e : watched(r, kEngine, "position"))
        moves += frame(e) > frame(panel) && frame(e) <= frame(earn);
    for (auto& e : watched(r, kControls, "TrainManager.speed")) {
        if (frame(e) <= frame(panel) || frame(e) >= frame(earn)) continue;
        EXPECT_NEAR(gt(e), gt(panel), 1e-6) << "no game time passes on the panel";
        EXPECT_GT(value(e), last) << "the held speed-up goes on";
        last = value(e);
        ++changes;
    }
    EXPECT_EQ(moves, 0) << "the train moved behind the panel";
    EXPECT_GT(changes, 100);
    // Riding on once, and a station ad for it; leaving with All done.
    json leave = called(r, "Train_Ride.End_Ride_Function", frame(earn));
    int ads = 0;
    for (auto& e : r.where("trace", "what", "Ads.ShowAds"))
        ads += frame(e) >= frame(earn) && frame(e) < frame(leave);
    EXPECT_EQ(ads, 1);
}

// Held from a standstill, the speed-up climbs 0.02 a frame and stops at the
// first value past 30, about 1,500 frames on; letting go keeps it.
TEST(TrainRide, SpeedUpFromStandstillTopsOutJustAbove30After1500Frames) {
    const auto& r = ride();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto speeds = watched(r, kControls, "TrainManager.speed");
    std::size_t start = 0, top = 0;
    for (std::size_t i = 1; i < speeds.size() && !top; ++i) {
        if (!start && value(speeds[i]) > 0) start = i;
        if (value(speeds[i]) > 30) top = i;
    }
    ASSERT_GT(start, 0u);
    ASSERT_GT(top, 0u) << "never above 30";
    EXPECT_NEAR(value(speeds[start]), 0.02, 1e-6)
        << "the buttons go on from the speed, not the bar";
    EXPECT_LE(value(speeds[top]), 30.02 + 1e-3);
    EXPECT_NEAR(frame(speeds[top]) - frame(speeds[start]), 1500, 2);
    EXPECT_EQ(top - start, static_cast<std::size_t>(frame(speeds[top]) - frame(speeds[start])))
        << "one step a frame";
    ASSERT_LT(top + 1, speeds.size());
    json up = called(r, "Train_Ride.Earn_Time");
    EXPECT_GT(frame(speeds[top + 1]), frame(up)) << "held at the top until braking";
    // The track follows the buttons' speed.
    auto track = watched(r, kRide + "/Track", "FollowVertMid.TrainSpeed");
    bool seen = false;
    for (auto& e : track)
        seen = seen || (frame(e) == frame(speeds[top]) && value(e) == value(speeds[top]));
    EXPECT_TRUE(seen);
}

// The brake takes 0.1 a frame and stops at the first value below zero:
// from full speed, and from a crawl the speed-up made (a real press can only
// reach multiples of 0.02, so 0.04 stands in for 0.05 and leaves -0.06).
TEST(TrainRide, BrakeStopsOneStepBelowZero) {
    const auto& r = ride();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto speeds = watched(r, kControls, "TrainManager.speed");
    struct Stop {
        double from, to;
    };
    std::vector<Stop> stops;
    for (std::size_t i = 1; i < speeds.size(); ++i)
        if (value(speeds[i]) < 0 && value(speeds[i - 1]) >= 0)
            stops.push_back({value(speeds[i - 1]), value(speeds[i])});
    ASSERT_EQ(stops.size(), 2u);
    const Stop want[] = {{0.0, -0.1}, {0.04, -0.06}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(stops[i].from, want[i].from, 0.002);
        EXPECT_NEAR(stops[i].to, stops[i].from - 0.1, 1e-5);
        EXPECT_NEAR(stops[i].to, want[i].to, 0.002);
    }
    // Still held, it stays there: the next change is the speed-up's.
    for (std::size_t i = 1; i < speeds.size(); ++i)
        if (value(speeds[i - 1]) < 0) {
            EXPECT_GT(value(speeds[i]), value(speeds[i - 1]));
        }
}

// The speed bar at a half drives the track at 13 and leaves the buttons'
// speed (and the pitch that follows it) at 0; the camera bar at its end
// stores 180 in "side". While the speed is under 1.5 the engine's pitch is it.
TEST(TrainRide, ScrollBarsAndTheEnginesPitch) {
    const auto& r = ride();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto track = watched(r, kRide + "/Track", "FollowVertMid.TrainSpeed");
    json bar;
    for (auto& e : track)
        if (value(e) != 0) {
            bar = e;
            break;
        }
    ASSERT_FALSE(bar.is_null());
    EXPECT_DOUBLE_EQ(value(bar), 13.0);
    auto speeds = watched(r, kControls, "TrainManager.speed");
    for (auto& e : speeds)
        if (frame(e) <= frame(bar)) {
            EXPECT_EQ(value(e), 0);
        }
    json side = r.first("store", "key", "side");
    ASSERT_FALSE(side.is_null());
    EXPECT_DOUBLE_EQ(side.at("value").get<double>(), 180.0);

    auto pitch = watched(r, kControls, "AudioSource.pitch");
    ASSERT_GT(pitch.size(), 2u);
    json first_move;
    for (auto& e : speeds)
        if (value(e) > 0) {
            first_move = e;
            break;
        }
    double top = 0;
    for (auto& p : pitch) {
        if (frame(p) > frame(bar) && frame(p) <= frame(first_move))
            ADD_FAILURE() << "pitch moved by the bar " << p;
        top = std::max(top, value(p));
        // Each pitch is the speed a frame before it.
        for (auto& s : speeds)
            if (frame(s) == frame(p) - 1 && value(s) >= 0 && value(s) <= 1.5) {
                EXPECT_NEAR(value(p), value(s), 1e-5);
            }
    }
    EXPECT_NEAR(top, 1.5, 0.021);
}

// Leaving with All done: the friends set off for the crocodile pond and its
// station opens four seconds on, the task counts at six.
TEST(TrainRide, LeavingHandsOverToTheCrocodilePond) {
    const auto& r = ride();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    json leave = called(r, "Train_Ride.End_Ride_Function");
    for (const char* path : {"/Chapter3/Stations/Crocodile_Pond/Friends_Walk",
                             "/Chapter3/Stations/Crocodile_Pond/Crocodile_Station",
                             "/Chapter3/Gameplay/Controls_Canvas/Controls"}) {
        json on = switched(r, path, true, frame(leave));
        ASSERT_FALSE(on.is_null()) << path;
        EXPECT_NEAR(gt(on) - gt(leave), 4.0, kSlack) << path;
    }
    json off = switched(r, kRide, false, frame(leave));
    ASSERT_FALSE(off.is_null());
    EXPECT_EQ(frame(off), frame(leave));
    json complete = switched(r, "/Chapter3/UI/TaskComplete", true, frame(leave));
    ASSERT_FALSE(complete.is_null());
    EXPECT_NEAR(gt(complete) - gt(leave), 6.0, kSlack);
    EXPECT_FALSE(r.first("destroy", "path", kStation).is_null());
}

// The train carries the children on: the child boards at the gate plaza and,
// when the ride's dark fade clears, stands at the halt below the crocodile
// pond, where the short walk to the pond begins.
TEST(TrainRide, TheChildStepsOffAtTheHaltByThePond) {
    const auto& r = ride();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const long leave = frame(called(r, "Train_Ride.End_Ride_Function"));
    const std::vector<json> where = watched(r, kGirl, "position");
    ASSERT_FALSE(where.empty());
    auto flat = [](const json& e, double x, double z) {
        const json& v = e.at("value");
        return std::hypot(v[0].get<double>() - x, v[2].get<double>() - z);
    };
    json boarded, off;
    for (const json& e : where) (frame(e) < leave ? boarded : off) = e;
    ASSERT_FALSE(boarded.is_null());
    ASSERT_FALSE(off.is_null()) << "the child never moved after the ride";
    EXPECT_LT(flat(boarded, -24, -110.5), 3.0) << boarded.dump();
    EXPECT_LT(flat(off, -30, -316.5), 1.0) << off.dump();
}

// The shuttles in their pens: at each buffer the train halts and runs back
// the other way five seconds of game time later, standing meanwhile.
TEST(TrainRide, ShuttlesHaltAtTheBuffersForFiveSeconds) {
    const auto& r = ride();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* name :
         {"/Zoo/Railway/Shuttle_East/Train", "/Zoo/Railway/Shuttle_West/Train"}) {
        SCOPED_TRACE(name);
        std::vector<json> turns;
        for (auto& e : r.where("param", "path", name))
            if (e.at("name") == "New Float") turns.push_back(e);
        ASSERT_GE(turns.size(), 2u);
        auto places = watched(r, name, "position");
        for (std::size_t i = 0; i < 2; ++i) {
            const json& halt = turns[i];
            EXPECT_DOUBLE_EQ(value(halt), i == 0 ? -1.0 : 1.0) << "back first, then forward";
            json go = called(r, i == 0 ? "TrainCollider.Reverse" : "TrainCollider.Forward",
                             frame(halt), name);
            ASSERT_FALSE(go.is_null());
            EXPECT_NEAR(gt(go) - gt(halt), 5.0, kSlack);
            int moved = 0;
            for (auto& p : places) moved += frame(p) > frame(halt) + 1 && frame(p) < frame(go);
            EXPECT_EQ(moved, 0) << "it crept while halted";
        }
    }
}

}  // namespace
