// A tester's session in the real window, driven by X pointer clicks and key
// presses, recorded with --record; the recording replayed headless gives the
// same story: every store, scene, activation and text at the same frame.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "app/run/session.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_rect.h"
#include "window/display.h"
#include "window/menu_layout.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using wintest::became_active;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Where controls of the gameplay scene sit on screen, measured headless in
// process (inactive objects keep their rects).
std::map<std::string, zd::ScreenRect> gameplay_rects(const std::vector<std::string>& paths, std::string& error) {
    zd::app::Options o;
    o.headless = true;
    o.width = kWidth;
    o.height = kHeight;
    o.scene = "Main_Gameplay";
    o.data_dir = wintest::fresh_dir("layout");
    std::map<std::string, zd::ScreenRect> out;
    zd::app::Session session(o);
    if (!session.start()) {
        error = session.error();
        return out;
    }
    session.world().frame(1.0f / 60);
    for (const std::string& p : paths) {
        zd::Object* obj = session.world().find(p);
        zd::UiRect* r = obj ? obj->get_component<zd::UiRect>() : nullptr;
        if (!r) {
            error = "no UI element at " + p;
            return out;
        }
        out[p] = r->screen_rect();
    }
    std::error_code ec;
    fs::remove_all(o.data_dir, ec);
    return out;
}

// The story a run tells: its store, scene, active and text events with their
// frames. The window's own ad card (/AdNet) is how a window draws the ad
// network, not part of the game, and has no headless twin.
std::vector<json> story_of(const std::vector<json>& events) {
    std::vector<json> out;
    for (const json& e : events) {
        std::string ev = e.value("ev", "");
        if (e.value("path", "").starts_with("/AdNet/") || e.value("path", "") == "/AdNet") continue;
        if (ev == "store" || ev == "scene" || ev == "active" || ev == "text") out.push_back(e);
    }
    return out;
}

class RecordingWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = std::make_unique<wintest::VirtualDisplay>(kWidth, kHeight);
        if (!display_->running()) GTEST_SKIP() << "no virtual X server: " << display_->error();
        dir_ = wintest::fresh_dir("record");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, ec);
    }
    bool xdotool(std::vector<std::string> args, std::string* out = nullptr) {
        return wintest::xdotool(display_->name(), std::move(args), out);
    }
    std::string game_window() { return wintest::game_window(display_->name()); }
    bool click(const std::string& window, const zd::ScreenRect& r) {
        return wintest::click(display_->name(), window, r.centre().x, r.centre().y);
    }
    std::string events() const { return dir_ + "/events.jsonl"; }

    std::unique_ptr<wintest::VirtualDisplay> display_;
    std::string dir_;
};

TEST_F(RecordingWindowTest, APlayedSessionReplaysHeadlessWithTheSameStory) {
    wintest::MenuLayout menu = wintest::menu_layout(kWidth, kHeight);
    ASSERT_TRUE(menu.error.empty()) << menu.error;
    const std::string kStory = "/Canvas/ModeSelection/Story", kNext = "/Canvas/ModeSelection/Next";
    const std::string kSelect = "/Chapter1/Character_Select/Select_UI/Select";
    const std::string kPrompt = "/Chapter1/HUD/Controls/Prompts/Prompt_Mom";
    const std::string kContinue = "/Chapter1/UI/TaskComplete/Continue";
    std::string error;
    auto rects = gameplay_rects({kSelect, kPrompt, kContinue}, error);
    ASSERT_TRUE(error.empty()) << error;
    std::string recording = dir_ + "/recording.zds";
    // Full-screen ads go unfilled: this session is about the story, and a
    // window's ad card is closed by the viewer, which a headless replay is not.
    std::string ads = dir_ + "/adnet.json";
    {
        std::ofstream f(ads);
        f << R"({"formats": {"interstitial": {"fill": 0}, "rewarded": {"fill": 0},
                            "rewarded_interstitial": {"fill": 0}, "app_open": {"fill": 0}}})";
    }

    wintest::Process game({ZOODAY_BIN, "--data-dir", dir_ + "/data", "--events", events(), "--record", recording,
                           "--ads", ads, "--max-time", "240"},
                          display_->name(), fs::path(dir_) / "stderr.txt");
    ASSERT_TRUE(game.started());
    auto err = [&] { return wintest::read_text(fs::path(dir_) / "stderr.txt"); };
    ASSERT_TRUE(wintest::wait_for_event(events(), game, 40s, wintest::scene_loaded("Main_Menu"))) << err();
    ASSERT_TRUE(wintest::wait_for_event(events(), game, 10s, became_active("/RatingDialog/Modal"))) << err();
    std::string win = game_window();
    ASSERT_FALSE(win.empty());

    // The menu, clicked as a player clicks it.
    ASSERT_TRUE(click(win, menu.later));
    ASSERT_TRUE(wintest::wait_for_event(events(), game, 10s, became_active("/RatingDialog/Modal", false)));
    ASSERT_TRUE(click(win, menu.play));
    ASSERT_TRUE(wintest::wait_for_event(events(), game, 20s, became_active("/Canvas/ModeSelection")));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(click(win, menu.story));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(click(win, menu.next));
    ASSERT_TRUE(wintest::wait_for_event(events(), game, 40s, wintest::scene_loaded("Main_Gameplay"))) << err();

    // Chapter one: pick the girl, walk to Mom with the keyboard, ask her.
    ASSERT_TRUE(wintest::wait_for_event(events(), game, 40s, became_active("/Chapter1/Character_Select"))) << err();
    // The selection fades in before its buttons can be seen.
    ASSERT_TRUE(wintest::wait_for_event(events(), game, 10s,
                                        became_active("/Chapter1/Character_Select/Select_UI/StartFade", false)));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(click(win, rects[kSelect]));
    ASSERT_TRUE(wintest::wait_for_event(events(), game, 60s, became_active("/Chapter1/HUD/Controls"))) << err();
    ASSERT_TRUE(xdotool({"keydown", "--window", win, "d"}));  // the camera looks north: Mom is to the east
    // A chair stands in the straight line: a short tap north now and then
    // slides the child past it, as a player steers round it.
    bool at_mom = false;
    for (int i = 0; i < 40 && !at_mom; ++i) {
        at_mom = wintest::wait_for_event(events(), game, 1s, became_active(kPrompt));
        if (!at_mom) {
            xdotool({"keydown", "--window", win, "w"});
            std::this_thread::sleep_for(40ms);
            xdotool({"keyup", "--window", win, "w"});
        }
    }
    ASSERT_TRUE(xdotool({"keyup", "--window", win, "d"}));
    ASSERT_TRUE(at_mom) << "walking east never reached Mom's station";
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(click(win, rects[kPrompt]));
    ASSERT_TRUE(wintest::wait_for_event(events(), game, 60s, became_active("/Chapter1/UI/TaskComplete"))) << err();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(click(win, rects[kContinue]));
    ASSERT_TRUE(wintest::wait_for_event(events(), game, 20s, became_active("/Chapter1/UI/TaskComplete", false)));
    std::this_thread::sleep_for(300ms);
    game.terminate();
    ASSERT_EQ(game.wait(20s), 0) << err();

    std::string text = wintest::read_text(recording);
    ASSERT_NE(text.find("\ndt "), std::string::npos) << "no frame times recorded";
    EXPECT_NE(text.find("\nkeydown D"), std::string::npos);
    EXPECT_NE(text.find("\ndown " + kPrompt), std::string::npos) << "the prompt's press is not named";

    // The replay, headless and at the recorded frame times.
    std::string replay_events = dir_ + "/replay.jsonl";
    bool ok = false;
    wintest::run_captured({ZOODAY_BIN, "--headless", "--data-dir", dir_ + "/replay-data", "--script", recording,
                           "--ads", ads, "--events", replay_events},
                          "", ok);
    ASSERT_TRUE(ok) << "the replay failed";
    std::vector<json> window_story = story_of(wintest::read_events(events()));
    std::vector<json> replay_story = story_of(wintest::read_events(replay_events));
    ASSERT_FALSE(window_story.empty());
    ASSERT_EQ(replay_story.size(), window_story.size());
    for (std::size_t i = 0; i < window_story.size(); ++i)
        ASSERT_EQ(replay_story[i], window_story[i]) << "the stories part at event " << i;
}

}  // namespace
