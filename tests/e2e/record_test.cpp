// Recording a run as a script and replaying it: the replay's event stream is
// the recorded run's, frame for frame; a replay that goes another way stops
// naming the line and the frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/run.h"

namespace fs = std::filesystem;
using e2e::run_script;

namespace {

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs script with --record into a fresh folder; returns the run and the recording.
e2e::Run record(const std::string& script, std::vector<std::string> args, std::string& recording) {
    std::string dir = e2e::fresh_data_dir();
    std::string file = (fs::path(dir) / "recording.zds").string();
    args.push_back("--record");
    args.push_back(file);
    e2e::Run r = run_script(script, args, dir);
    recording = read_text(file);
    return r;
}

std::string replace(std::string s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

}  // namespace

TEST(Recording, ChapterOneReplaysFrameForFrame) {
    std::string script;
    for (const char* p : {"start", "girl", "mom", "inform"}) script += e2e::script_file(std::string("ch1_") + p + ".zds");
    std::string recording;
    e2e::Run played = record(script, {"--scene", "Main_Gameplay"}, recording);
    ASSERT_EQ(played.exit_code, 0) << played.err;
    ASSERT_FALSE(played.of("store").empty());
    // Presses are resolved to the control they reached, and every frame is there.
    EXPECT_NE(recording.find("\nseed 1\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\ndown /Chapter1/"), std::string::npos) << recording;
    EXPECT_EQ(recording.find("@"), std::string::npos) << "selectors are written as paths";

    e2e::Run replayed = run_script(recording, {"--scene", "Main_Gameplay"});
    ASSERT_EQ(replayed.exit_code, 0) << replayed.err;
    EXPECT_EQ(replayed.events, played.events);
}

TEST(Recording, FrameTimesOfTheRecordingAreKept) {
    // A window's frames vary; "dt" lines carry them and a replay runs at them.
    std::string recording;
    e2e::Run played = record("dt 0.25x4 0.1 0.3\nkey Space\ndt 0.05x3\n", {"--test-scene"}, recording);
    ASSERT_EQ(played.exit_code, 0) << played.err;
    auto blinks = played.where("active", "path", "/TestScene/Beacon/Light");
    ASSERT_GE(blinks.size(), 3u);
    EXPECT_DOUBLE_EQ(blinks[2]["t"].get<double>(), 1.4);
    EXPECT_EQ(blinks[2]["frame"].get<int>(), 6);

    e2e::Run replayed = run_script(recording, {"--test-scene"});
    ASSERT_EQ(replayed.exit_code, 0) << replayed.err;
    EXPECT_EQ(replayed.events, played.events);
    // A replay at another rate still runs the recorded frames.
    e2e::Run at30 = run_script(recording, {"--test-scene", "--fps", "30"});
    EXPECT_EQ(at30.events, played.events);
}

TEST(Recording, TheRecordingsSeedIsTheReplays) {
    const std::string body = "wait 1.2\nkey Space\nframes 5\n";
    e2e::Run with_flag = run_script(body, {"--test-scene", "--seed", "7"});
    e2e::Run with_line = run_script("seed 7\n" + body, {"--test-scene"});
    ASSERT_EQ(with_line.exit_code, 0) << with_line.err;
    EXPECT_EQ(with_line.events, with_flag.events);

    struct Case {
        const char* script;
        int code;
        const char* message;
    } cases[] = {
        {"wait 0.1\nseed 7\n", 3, "before the first frame"},
        {"seed seven\n", 3, "not a seed"},
        {"dt 0.1x0\n", 3, "not a frame delta"},
        {"dt -0.1\n", 3, "not a frame delta"},
        {"screen 10 10\n", 3, "64 to 8192"},
        {"screen 16384 16384\n", 3, "64 to 8192"},
        {"drag /TestScene/Beacon 1\n", 3, "takes 3 argument"},
    };
    for (const Case& c : cases) {
        e2e::Run r = run_script(c.script, {"--test-scene"});
        EXPECT_EQ(r.exit_code, c.code) << c.script << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << r.err;
    }
}

TEST(Recording, PointerOffsetsLandWhereTheyWereRecorded) {
    // Off centre but on the button: the rating dialog's "Later" closes it.
    e2e::Run ok = run_script(
        "wait 3\ndown /RatingDialog/Modal/Panel/Later 10 -3\nframes 1\nup /RatingDialog/Modal/Panel/Later 10 -3\nwait 0.5\n");
    ASSERT_EQ(ok.exit_code, 0) << ok.err;
    auto modal = ok.where("active", "path", "/RatingDialog/Modal");
    ASSERT_FALSE(modal.empty());
    EXPECT_FALSE(modal.back()["on"].get<bool>());
    // Far off it, the press would land elsewhere: refused, naming the line and frame.
    e2e::Run off = run_script("wait 3\ndown /RatingDialog/Modal/Panel/Later 5000 0\n");
    EXPECT_EQ(off.exit_code, 3);
    EXPECT_NE(off.err.find("script line 2"), std::string::npos) << off.err;
    EXPECT_NE(off.err.find("frame "), std::string::npos) << off.err;
}

TEST(Recording, AReplayThatGoesAnotherWayStopsAtTheLineAndFrame) {
    std::string script = e2e::script_file("ch1_start.zds") + e2e::script_file("ch1_girl.zds") +
                         e2e::script_file("ch1_mom.zds");
    std::string recording;
    e2e::Run played = record(script, {"--scene", "Main_Gameplay"}, recording);
    ASSERT_EQ(played.exit_code, 0) << played.err;
    ASSERT_NE(recording.find("Prompt_Mom"), std::string::npos) << recording;
    // The content changed under the recording: the prompt is not there any more.
    std::string changed = replace(recording, "Prompt_Mom", "Prompt_Gone");
    e2e::Run replayed = run_script(changed, {"--scene", "Main_Gameplay"});
    EXPECT_EQ(replayed.exit_code, 3);
    EXPECT_NE(replayed.err.find("Prompt_Gone"), std::string::npos) << replayed.err;
    EXPECT_NE(replayed.err.find(", frame "), std::string::npos) << replayed.err;
}

TEST(Recording, AWindowsAdAnswersReplayAsTheViewersOwn) {
    // A window's run: the viewer closed the interstitial after 3 s. Its
    // replay ("ad viewer") keeps the ad up until then instead of closing it
    // by itself after a second, as a headless run would.
    const std::string menu =
        "wait 3\npress /RatingDialog/Modal/Panel/Later\nwait 5.2\npress @Main_Menu.Play_Button\nwait 3\nad close\n";
    e2e::Run replay = run_script("ad viewer\n" + menu);
    ASSERT_EQ(replay.exit_code, 0) << replay.err;
    auto closes = replay.where("adnet", "call", "close");
    ASSERT_EQ(closes.size(), 1u);
    auto shows = replay.where("adnet", "call", "show");
    ASSERT_FALSE(shows.empty());
    // On the real clock: the game's own stands still while the ad covers it.
    EXPECT_NEAR(closes[0]["t"].get<double>() - shows[0]["t"].get<double>(), 3.0, 0.05);

    e2e::Run headless = run_script(menu);
    EXPECT_EQ(headless.exit_code, 3) << "the ad had closed by itself: nothing left to close";
}

TEST(Recording, ATapOnNoControlReplaysAtItsPoint) {
    std::string recording;
    e2e::Run played = record("wait 0.5\ntap 100 100\nwait 0.5\n", {"--test-scene"}, recording);
    ASSERT_EQ(played.exit_code, 0) << played.err;
    EXPECT_NE(recording.find("\ntap 100 100\n"), std::string::npos) << recording;
    EXPECT_EQ(run_script(recording, {"--test-scene"}).events, played.events);
}
