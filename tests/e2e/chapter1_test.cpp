// Chapter one end to end: the real binary, the real content, judged by the
// event stream's game clock (gt). One frame is 1/60 s; a timing is right when
// it lands within a frame or two of the story's figure (a press takes a frame
// to go down and another to come up).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

using e2e::run_script;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60;
constexpr double kSlack = 2 * kFrame + 1e-6;

std::string countdown_content() { return std::string(E2E_SCRIPTS) + "/ch1_countdown_content"; }

double gt(const json& e) { return e.at("gt").get<double>(); }

// The first event of a kind with key == value at or after game time `from`.
json first_from(const e2e::Run& r, const std::string& ev, const std::string& key, const json& value,
                double from = -1) {
    for (auto& e : r.where(ev, key, value))
        if (gt(e) >= from - 1e-6) return e;
    return json();
}

// The first time the object at path was switched on / off, from game time `from`.
json shown(const e2e::Run& r, const std::string& path, bool on = true, double from = -1) {
    for (auto& e : r.where("active", "path", path))
        if (e.at("on").get<bool>() == on && gt(e) >= from - 1e-6) return e;
    return json();
}

std::vector<std::string> texts_of(const e2e::Run& r, const std::string& path) {
    std::vector<std::string> out;
    for (auto& e : r.where("text", "path", path)) out.push_back(e.at("text").get<std::string>());
    return out;
}

// --- the countdown, on a scene of its own (the story's countdowns ride in later chapters) ---

TEST(Countdown, LabelsLagAFrameAndTheLevelFailsAtMinusOneSecond) {
    // 5.25 s on the clock; nothing else runs.
    auto r = run_script("wait 12\nquit\n", {"--content-dir", countdown_content()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto labels = r.where("text", "path", "/Canvas/Countdown");
    ASSERT_GE(labels.size(), 7u);
    // The first frame shows the scene's starting whole seconds (0), the next the real figure.
    EXPECT_EQ(labels[0]["text"], "0:00");
    EXPECT_NEAR(gt(labels[0]), kFrame, 1e-6);
    EXPECT_EQ(labels[1]["text"], "0:05");
    EXPECT_NEAR(gt(labels[1]), 2 * kFrame, 1e-6);
    std::vector<std::string> want = {"0:00", "0:05", "0:04", "0:03", "0:02", "0:01", "0:00"};
    EXPECT_EQ(texts_of(r, "/Canvas/Countdown"), want);
    // Each whole second shows one frame after the clock passes it.
    EXPECT_NEAR(gt(labels[5]), 5.25 - 2 + kFrame, kSlack);
    EXPECT_NEAR(gt(labels[6]), 5.25 - 1 + kFrame, kSlack) << "0:00 shows once less than a second is left";

    // At 0 nothing fails; at -1 s the failing sequence hides the controls,
    // and 2 s later play freezes behind the level-failed screen.
    auto controls_off = shown(r, "/Canvas/Controls", false);
    ASSERT_FALSE(controls_off.is_null());
    EXPECT_NEAR(gt(controls_off), 5.25 + 1, kSlack);
    auto failed = shown(r, "/Canvas/LevelFailed");
    ASSERT_FALSE(failed.is_null());
    EXPECT_NEAR(gt(failed), gt(controls_off) + 2, kSlack);
    auto freeze = first_from(r, "timescale", "value", 0.0);
    ASSERT_FALSE(freeze.is_null());
    EXPECT_EQ(freeze["frame"], failed["frame"]);
    EXPECT_FALSE(shown(r, "/Canvas/Tasks", false).is_null());
    // It fails once: no second run of the sequence, the label stays frozen.
    EXPECT_EQ(r.where("active", "path", "/Canvas/LevelFailed").size(), 1u);
    EXPECT_EQ(r.where("text", "path", "/Canvas/Countdown").size(), 7u);
}

TEST(Countdown, PauseFreezesItAndResumeGoesOnFromTheSameSecond) {
    auto r = run_script(
        "wait 2\npress @Ui_Manager.pause_Button\nwait 3\n"
        "press @Ui_Manager.Resume_Button\nwait 10\nquit\n",
        {"--content-dir", countdown_content()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto pause = first_from(r, "timescale", "value", 0.0);
    auto resume = first_from(r, "timescale", "value", 1.0);
    ASSERT_FALSE(pause.is_null());
    ASSERT_FALSE(resume.is_null());
    EXPECT_NEAR(resume["t"].get<double>() - pause["t"].get<double>(), 3, kSlack);
    // While paused no label changes and game time stands still.
    EXPECT_DOUBLE_EQ(gt(pause), gt(resume));
    for (auto& e : r.where("text", "path", "/Canvas/Countdown")) {
        double t = e["t"].get<double>();
        EXPECT_FALSE(t > pause["t"].get<double>() && t < resume["t"].get<double>()) << e.dump();
    }
    // The labels are the same as without the pause, and the failure comes at
    // the same game time: 3 s later on the real clock.
    std::vector<std::string> want = {"0:00", "0:05", "0:04", "0:03", "0:02", "0:01", "0:00"};
    EXPECT_EQ(texts_of(r, "/Canvas/Countdown"), want);
    auto controls_off = shown(r, "/Canvas/Controls", false, gt(resume) + kFrame);
    ASSERT_FALSE(controls_off.is_null());
    EXPECT_NEAR(gt(controls_off), 6.25, kSlack);
    EXPECT_NEAR(controls_off["t"].get<double>(), 6.25 + 3, 3 * kSlack);
}

}  // namespace
