// The doctor's parts the story's own run does not show (doctor_content): his
// arrival point stopping him for good on the first body tagged "Doctor" and
// on no lookalike, and the long call that always puts the boy's figure at
// the help point; and the development scene's stag test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

using e2e::run_script;
using nlohmann::json;

std::vector<std::string> doctor_content() {
    return {"--content-dir", std::string(E2E_SCRIPTS) + "/doctor_content"};
}

double gt(const json& e) { return e.at("gt").get<double>(); }

std::vector<json> changes(const e2e::Run& r, const std::string& path, const std::string& param) {
    std::vector<json> out;
    for (auto& e : r.where("param", "path", path))
        if (e["name"] == param) out.push_back(e);
    return out;
}

std::vector<std::string> states(const e2e::Run& r, const std::string& path) {
    std::vector<std::string> out;
    for (auto& e : r.where("anim", "path", path)) out.push_back(e["state"]);
    return out;
}

// The first time path was switched to on, or null.
json switched(const e2e::Run& r, const std::string& path, bool on) {
    for (auto& e : r.where("active", "path", path))
        if (e["on"] == on) return e;
    return {};
}

TEST(DoctorArrival, StopsOnTheFirstBodyTaggedDoctorAndStaysWhereHeStopped) {
    auto r = run_script("wait 6\nquit\n", doctor_content());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The lookalike ("doctor") is through the point by 0.4 s and stops
    // nobody; the doctor, from z 0 at 2.4 a second, meets it at 1.6 s.
    auto stop = changes(r, "/Arrival/Doctor", "iswalking");
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0]["value"], false);
    EXPECT_NEAR(gt(stop[0]), (4.2 - 0.3) / 2.4, 0.05);
    EXPECT_EQ(states(r, "/Arrival/Doctor"), (std::vector<std::string>{"Walk", "Idle"}));
    EXPECT_EQ(r.where("anim", "path", "/Arrival/Doctor").back()["frame"], stop[0]["frame"]);
    // Walking on he would have reached the watch point at 3.3 s; the
    // lookalike did, and was no doctor to it either.
    EXPECT_TRUE(changes(r, "/Arrival/Watcher", "iswalking").empty());
    EXPECT_EQ(states(r, "/Arrival/Watcher"), (std::vector<std::string>{"Walk"}));
}

TEST(LongDoctorCall, MovesTheBoysFigureToTheHelpPointWhoeverPlays) {
    for (int player : {1, 2}) {
        SCOPED_TRACE("Player " + std::to_string(player));
        auto r = run_script("store Player " + std::to_string(player) + "\nwait 0.5\nenter /Long_Call/Call2\nwait 13\nquit\n",
                            doctor_content());
        ASSERT_EQ(r.exit_code, 0) << r.err;
        json start = switched(r, "/Long_Call/Task11", false);
        ASSERT_FALSE(start.is_null());
        EXPECT_EQ(switched(r, "/Long_Call/Controls", false)["frame"], start["frame"]);
        // The boy's figure lands on the spot as the call starts; the girl's never.
        auto boy = changes(r, "/Long_Call/Spot/Boy_Seen", "reached");
        ASSERT_EQ(boy.size(), 1u);
        EXPECT_LE(gt(boy[0]) - gt(start), 0.05);
        EXPECT_TRUE(r.where("param", "path", "/Long_Call/Spot/Girl_Seen").empty());
        // Three lines, then the doctor walks and the child has the controls again.
        const double at[] = {1.5, 5, 8.5};
        for (int i = 0; i < 3; ++i) {
            json line = switched(r, "/Long_Call/Sub" + std::to_string(i + 1), true);
            ASSERT_FALSE(line.is_null()) << i;
            EXPECT_NEAR(gt(line) - gt(start), at[i], 0.05) << i;
        }
        json sent = switched(r, "/Long_Call/Task12", true);
        ASSERT_FALSE(sent.is_null());
        EXPECT_NEAR(gt(sent) - gt(start), 12, 0.05);
        for (const char* also : {"/Long_Call/Controls", "/Long_Call/Doctor_Checkpoint"})
            EXPECT_EQ(switched(r, also, true)["frame"], sent["frame"]) << also;
        EXPECT_EQ(switched(r, "/Long_Call/Sub3", false)["frame"], sent["frame"]);
        auto walking = changes(r, "/Long_Call/Doctor", "iswalking");
        ASSERT_EQ(walking.size(), 1u);
        EXPECT_EQ(walking[0]["frame"], sent["frame"]);
        EXPECT_TRUE(r.of("timescale").empty()) << "no task-complete screen";
    }
}

TEST(StagTest, TheDevelopmentScenesTestButtonLogsTwoOneTwo) {
    auto r = run_script(
        "wait 3\npress /RatingDialog/Modal/Panel/Later\npress /Panel_List/Card/Stag_Test\nwait 0.2\n"
        "press /Stag_Test/Controls/Test\nwait 1.5\npress /Stag_Test/Controls/Test\nwait 0.5\n"
        "press /Stag_Test/Controls/Test\nframes 2\nquit\n",
        {"--scene", "Dev_Tools"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.where("trace", "what", "stag_test.test").size(), 3u);
    std::vector<std::string> lines;
    for (auto& e : r.of("log"))
        if (e["text"] == "1" || e["text"] == "2") lines.push_back(e["text"]);
    EXPECT_EQ(lines, (std::vector<std::string>{"2", "1", "2"}));
    // Forwards from the start, backwards from where it stood, forwards again:
    // "a" starts once and is turned round by "s".
    EXPECT_EQ(states(r, "/Stag_Test/Stag"), (std::vector<std::string>{"Still", "a"}));
    std::vector<double> s;
    for (auto& e : changes(r, "/Stag_Test/Stag", "s")) s.push_back(e["value"]);
    EXPECT_EQ(s, (std::vector<double>{-1, 1}));
}

}  // namespace
