// Chapter one end to end: the real binary, the real content, judged by the
// event stream's game clock (gt). One frame is 1/60 s; a timing is right when
// it lands within a frame or two of the story's figure (a press takes a frame
// to go down and another to come up).
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

using e2e::run_script;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60;
constexpr double kSlack = 2 * kFrame + 1e-6;

std::string countdown_content() {
    return std::string(E2E_SCRIPTS) + "/ch1_countdown_content";
}

double gt(const json& e) {
    return e.at("gt").get<double>();
}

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
    EXPECT_NEAR(gt(labels[6]), 5.25 - 1 + kFrame, kSlack)
        << "0:00 shows once less than a second is left";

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

// --- chapter one on the real content ---

const std::vector<std::string> kPlay = {"--scene", "Main_Gameplay"};

// Script pieces of tests/e2e/scripts, joined in order.
std::string play(std::initializer_list<const char*> pieces, const std::string& tail = {}) {
    return e2e::chapter_one(pieces) + tail;
}

// Game time of the first call of Class.Operation through the registration.
double called_at(const e2e::Run& r, const std::string& what, double from = -1) {
    json e = first_from(r, "trace", "what", what, from);
    EXPECT_FALSE(e.is_null()) << what << " was never called";
    return e.is_null() ? -1e9 : gt(e);
}

// Game time at which path was first switched on (or off) from `from`.
double shown_at(const e2e::Run& r, const std::string& path, bool on = true, double from = -1) {
    json e = shown(r, path, on, from);
    EXPECT_FALSE(e.is_null()) << path << (on ? " never shown" : " never hidden") << " after "
                              << from;
    return e.is_null() ? -1e9 : gt(e);
}

bool ever_shown(const e2e::Run& r, const std::string& path, double from = -1) {
    return !shown(r, path, true, from).is_null();
}

// The task counter's writes once chapter one is played up to its nth task as
// shipped: 1, 2, ..., counting the stations the content adds before the clothes.
std::vector<json> counted_to(int n) {
    std::vector<json> out;
    for (int i = 1; i <= n + (n >= 3 ? e2e::chapter_one_added_stations() : 0); ++i) out.push_back(i);
    return out;
}

// Values written to a key, in order.
std::vector<json> writes(const e2e::Run& r, const std::string& key) {
    std::vector<json> out;
    for (auto& e : r.where("store", "key", key)) out.push_back(e["value"]);
    return out;
}

struct Child {
    const char* name;
    const char* confirm;  // script piece
    int player;           // what the confirmation stores
    const char* shown;    // the playable child
    const char* other;
};
const Child kChildren[] = {
    {"boy", "boy", 2, "Boy", "Girl"},
    {"girl", "girl", 1, "Girl", "Boy"},
};

TEST(ChapterOne, SelectionFadeGoesAfterTwoSecondsAndTheOpeningTakesFourteenAfterTheCelebration) {
    for (const Child& c : kChildren) {
        SCOPED_TRACE(c.name);
        auto r = run_script(play({"start", c.confirm}), kPlay);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        double open = shown_at(r, "/Chapter1/Character_Select");
        EXPECT_NEAR(called_at(r, "Target.FadeingOff") - open, 2, kSlack);
        EXPECT_NEAR(shown_at(r, "/Chapter1/Character_Select/Select_UI/StartFade", false) - open, 2,
                    kSlack);

        double confirm = called_at(r, "Target.Select_Button");
        json player = first_from(r, "store", "key", "Player");
        ASSERT_FALSE(player.is_null());
        EXPECT_EQ(player["value"], c.player);
        EXPECT_NEAR(gt(player), confirm, 1e-6);
        EXPECT_FALSE(r.where("spawn", "from", "/Chapter1/Templates/Stars").empty())
            << "no celebration";

        double opening = called_at(r, "Target.Level1");
        EXPECT_NEAR(opening - confirm, 3, kSlack);
        EXPECT_NEAR(shown_at(r, "/Chapter1/Level_1"), opening, 1e-6);
        EXPECT_NEAR(shown_at(r, "/Chapter1/Character_Select", false), opening, 1e-6);
        std::string child = std::string("/Chapter1/Gameplay/") + c.shown;
        EXPECT_NEAR(shown_at(r, child), opening, kSlack);
        EXPECT_FALSE(ever_shown(r, std::string("/Chapter1/Gameplay/") + c.other));

        // Daydreams: 2 s, 6 s, 6 s; then play with the first objective.
        EXPECT_NEAR(shown_at(r, "/Chapter1/Level_1/Imagination1") - opening, 2, kSlack);
        EXPECT_NEAR(shown_at(r, "/Chapter1/Level_1/Fadeout", false) - opening, 2, kSlack);
        EXPECT_NEAR(shown_at(r, "/Chapter1/Level_1/Imagination2") - opening, 8, kSlack);
        EXPECT_NEAR(shown_at(r, "/Chapter1/Level_1/Imagination1", false) - opening, 8, kSlack);
        for (const char* p :
             {"/Chapter1/HUD/Controls", "/Chapter1/Stations/Stage1", "/Chapter1/HUD/Tasks/Obj_Mom"})
            EXPECT_NEAR(shown_at(r, p) - opening, 14, kSlack) << p;
        EXPECT_NEAR(shown_at(r, "/Chapter1/Level_1/Imagination2", false) - opening, 14, kSlack);
    }
}

// The script's enter / leave move the player body through the physics
// world, so the station hears real trigger events.
TEST(ChapterOne, WalkingInAndOutOfAStationShowsAndHidesItsPrompt) {
    const std::string mom = "/Chapter1/Stations/Stage1/Mom_Station";
    const std::string prompt = "/Chapter1/HUD/Controls/Prompts/Prompt_Mom";
    auto r = run_script(
        play({"start", "girl"}, "enter " + mom + "\nwait 1\nleave " + mom + "\nwait 1\nenter " +
                                    mom + "\nwait 0.5\nleave " + mom + "\nwait 0.5\n"),
        kPlay);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<bool> seen;
    std::vector<double> at;
    for (auto& e : r.where("active", "path", prompt)) {
        seen.push_back(e["on"].get<bool>());
        at.push_back(gt(e));
    }
    ASSERT_EQ(seen, (std::vector<bool>{true, false, true, false}));
    // Shown from the first physics step inside, kept while staying, gone on the way out.
    EXPECT_NEAR(at[1] - at[0], 1, 3 * kSlack);
    EXPECT_NEAR(at[2] - at[1], 1, 3 * kSlack);
    EXPECT_NEAR(at[3] - at[2], 0.5, 3 * kSlack);
    EXPECT_TRUE(r.where("trace", "what", "Mom_Subtitles.Interact_Function").empty());
}

TEST(ChapterOne, EnterAndLeaveRefuseWhatTheyCannotDo) {
    struct Case {
        std::string script;
        const char* why;
    } cases[] = {
        // the screens carry no trigger
        {"store Level 1\nframes 2\nenter /Chapter1/UI\n", "has no enabled trigger"},
        // an open station but nobody to walk in: neither child was chosen
        {play({"start"},
              "press @Target.Select_Button\nstore Player 3\nwait 18\n"
              "enter /Chapter1/Stations/Stage1/Mom_Station\n"),
         "no active object tagged Player"},
    };
    for (auto& c : cases) {
        auto r = run_script(c.script, kPlay);
        EXPECT_EQ(r.exit_code, 3) << c.script;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    }
}

TEST(ChapterOne, TalkWithMomTakes25sShowsTheNextStationAt20sAndFreezesPlayUntilContinue) {
    auto r = run_script(play({"start", "boy", "mom"}), kPlay);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    double press = called_at(r, "Mom_Subtitles.Interact_Function");
    // The controls go at once (and the prompt with them: it sits on the overlay).
    EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Controls", false, press), press, 1e-6);
    EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Subtitles/Mom_1", true, press) - press, 3, kSlack);
    EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Subtitles/Mom_2", true, press) - press, 9, kSlack);
    EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Subtitles/Mom_3", true, press) - press, 15, kSlack);
    EXPECT_NEAR(shown_at(r, "/Chapter1/Stations/Stage2", true, press) - press, 20, kSlack);
    EXPECT_NEAR(shown_at(r, "/Chapter1/Gameplay/Second_View", true, press) - press, 20, kSlack);
    EXPECT_NEAR(shown_at(r, "/Chapter1/Gameplay/Second_View", false, press) - press, 25, kSlack);
    EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Tasks/Obj_Ready", true, press) - press, 25, kSlack);
    EXPECT_NEAR(shown_at(r, "/Chapter1/Stations/Stage1/Mom_Station", false, press) - press, 25,
                kSlack);
    EXPECT_EQ(r.where("trace", "what", "Mom_Subtitles.Interact_Function").size(), 1u);

    // The task-complete screen: frozen, counted once, until its continue button.
    json freeze = first_from(r, "timescale", "value", 0.0, press);
    ASSERT_FALSE(freeze.is_null());
    EXPECT_NEAR(gt(freeze) - press, 25, kSlack);
    EXPECT_NEAR(shown_at(r, "/Chapter1/UI/TaskComplete", true, press), gt(freeze), 1e-6);
    EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Tasks", false, press), gt(freeze), 1e-6);
    EXPECT_EQ(writes(r, "TAsk"), counted_to(1));
    EXPECT_NEAR(gt(first_from(r, "store", "key", "TAsk")), gt(freeze), 1e-6);
    json cont = first_from(r, "trace", "what", "Ui_Manager.ContinueGame");
    ASSERT_FALSE(cont.is_null());
    EXPECT_GT(cont["t"].get<double>() - freeze["t"].get<double>(), 0.9)
        << "the script waits a second on the screen";
    EXPECT_DOUBLE_EQ(gt(cont), gt(freeze)) << "game time stood still behind the screen";
    // Only the continue button's click, which answers the finger going down, sounds meanwhile.
    for (auto& e : r.events)
        if (e["frame"] > freeze["frame"] && e["frame"] < cont["frame"] &&
            !(e["ev"] == "sound" && e["path"] == "/Chapter1/UI/TaskComplete/Continue"))
            ADD_FAILURE() << "moved while frozen: " << e.dump();
    EXPECT_EQ(first_from(r, "timescale", "value", 1.0, gt(cont))["frame"], cont["frame"]);
    EXPECT_NEAR(shown_at(r, "/Chapter1/UI/TaskComplete", false, gt(cont)), gt(cont), 1e-6);
    EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Controls", true, press), gt(cont), 1e-6)
        << "the talk leaves the controls to the continue button";
    EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Tasks", true, gt(cont)), gt(cont), 1e-6);
}

// From a fresh install through the menu: the ads facade of the splash is
// still there, and resuming and completing a task each ask it for an ad.
TEST(ChapterOne, FromTheMenuResumeAndTaskCompleteAskForAnInterstitial) {
    auto r = run_script(
        play({"from_menu", "boy"},
             "press @Ui_Manager.pause_Button\nwait 1\npress @Ui_Manager.Resume_Button\nwait 1\n") +
        e2e::script_file("ch1_mom.zds"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(writes(r, "Level"), std::vector<json>{1})
        << "story mode on a fresh install starts at chapter one";
    auto ad_frames = [&](double from) {
        std::vector<long> out;
        for (auto& e : r.where("trace", "what", "Ads.ShowAds"))
            if (gt(e) >= from) out.push_back(e["frame"].get<long>());
        return out;
    };
    json pause = first_from(r, "trace", "what", "Ui_Manager.pause_Button");
    json resume = first_from(r, "trace", "what", "Ui_Manager.Resume_Button");
    ASSERT_FALSE(pause.is_null() || resume.is_null());
    json freeze =
        first_from(r, "timescale", "value", 0.0, called_at(r, "Mom_Subtitles.Interact_Function"));
    ASSERT_FALSE(freeze.is_null());
    // Pausing asks for nothing; resuming and the task-complete screen do, once each.
    std::vector<long> want = {resume["frame"].get<long>(), freeze["frame"].get<long>()};
    EXPECT_EQ(ad_frames(gt(pause)), want);
}

TEST(ChapterOne, WithAdsOffATaskCompletesWithoutStoppingPlay) {
    auto r = run_script(play({"start", "boy"},
                             "store IsAdOff 1\n"
                             "enter /Chapter1/Stations/Stage1/Mom_Station\nframes 2\n"
                             "press @Mom_Subtitles.Interact_Function\nwait 26\n"
                             // no continue button: the next prompt is there at once
                             "enter /Chapter1/Stations/Stage2/Inform_Station\nframes 2\n"
                             "press @Inform_Mom.Interaction\nwait 1\n"),
                        kPlay);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    double press = called_at(r, "Mom_Subtitles.Interact_Function");
    json count = first_from(r, "store", "key", "TAsk");
    ASSERT_FALSE(count.is_null());
    EXPECT_EQ(count["value"], 1);
    EXPECT_NEAR(gt(count) - press, 25, kSlack);
    EXPECT_TRUE(r.where("timescale", "value", 0.0).empty());
    EXPECT_FALSE(ever_shown(r, "/Chapter1/UI/TaskComplete"));
    EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Controls", true, press), gt(count), 1e-6);
    // Play went straight on: the next prompt took a press a second later, on both clocks.
    json inform = first_from(r, "trace", "what", "Inform_Mom.Interaction");
    ASSERT_FALSE(inform.is_null());
    EXPECT_NEAR(gt(inform) - gt(count), inform["t"].get<double>() - count["t"].get<double>(), 1e-6);
    EXPECT_NEAR(gt(inform) - gt(count), 1, 3 * kSlack);
}

TEST(ChapterOne, InformEnds21sAfterThePress) {
    auto r = run_script(play({"start", "girl", "mom", "inform"}), kPlay);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    double press = called_at(r, "Inform_Mom.Interaction");
    EXPECT_FALSE(
        r.where("destroy", "path", "/Chapter1/HUD/Controls/Prompts/Prompt_Inform").empty());
    for (int i = 1; i <= 5; ++i) {
        std::string line = "/Chapter1/HUD/Subtitles/Inform_" + std::to_string(i);
        EXPECT_NEAR(shown_at(r, line, true, press) - press, 1 + 4 * (i - 1), kSlack) << line;
        EXPECT_NEAR(shown_at(r, line, false, press) - press, 5 + 4 * (i - 1), kSlack) << line;
    }
    // Then whatever the content has telling Mom hand over to opens, with its
    // objective entry (the clothes as shipped).
    std::ifstream file(e2e::content_dir() + "/scenes/Main_Gameplay.json");
    json scene = json::parse(file);
    const json& inform = e2e::object_at(scene, "/Chapter1/Stations/Stage2/Inform_Station");
    const json& fields = inform.at("components").at(0).at("fields");
    EXPECT_NEAR(shown_at(r, fields.at("ChangeClothesTask"), true, press) - press, 21, kSlack);
    EXPECT_NEAR(shown_at(r, fields.at("task3"), true, press) - press, 21, kSlack);
    json freeze = first_from(r, "timescale", "value", 0.0, press);
    ASSERT_FALSE(freeze.is_null());
    EXPECT_NEAR(gt(freeze) - press, 21, kSlack);
    EXPECT_EQ(writes(r, "TAsk"), counted_to(2));
}

TEST(ChapterOne, TheDressedFigureStaysThreeAndAHalfSecondsAfterTheWardrobeButton) {
    struct Case {
        const Child& child;
        const char* view;
        const char* other_view;
        const char* figure;
    } cases[] = {
        {kChildren[0], "BoyCloths", "GirlClothes", "Dummy_Boy"},
        {kChildren[1], "GirlClothes", "BoyCloths", "Dummy_Girl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child.name);
        auto r = run_script(play({"start", c.child.confirm, "mom", "inform", "clothes"}), kPlay);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::string body = std::string("/Chapter1/Gameplay/") + c.child.shown;
        double prompt = called_at(r, "Change_Clothes.Interact_Function");
        double opened = called_at(r, "Change_Clothes.change_clothes");
        EXPECT_NEAR(opened - prompt, kFrame, kSlack)
            << "a delayed call of 0 s runs on the next frame";
        EXPECT_NEAR(
            shown_at(r, std::string("/Chapter1/Gameplay/Wardrobe_View/") + c.view, true, prompt),
            opened, 1e-6);
        EXPECT_FALSE(
            ever_shown(r, std::string("/Chapter1/Gameplay/Wardrobe_View/") + c.other_view));
        EXPECT_NEAR(shown_at(r, body, false, prompt), opened, 1e-6);

        // Nothing goes on until the wardrobe's own button.
        double button = called_at(r, "Change_Clothes.Change_Clothes_button");
        EXPECT_GT(button - opened, 0.9);
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Stations/Stage4", opened) &&
                     shown_at(r, "/Chapter1/Stations/Stage4", true, opened) < button);

        std::string figure = std::string("/Chapter1/Gameplay/") + c.figure;
        EXPECT_NEAR(shown_at(r, figure, true, button), button, 1e-6);
        EXPECT_NEAR(called_at(r, "Change_Clothes.BreakFast", button) - button, 2, kSlack);
        EXPECT_NEAR(shown_at(r, "/Chapter1/Stations/Stage4", true, button) - button, 2, kSlack);
        double back = called_at(r, "Change_Clothes.Gameplay", button);
        EXPECT_NEAR(back - button, 3.5, kSlack);
        EXPECT_NEAR(shown_at(r, figure, false, button), back, 1e-6);
        EXPECT_NEAR(shown_at(r, body, true, button), back, 1e-6);
        EXPECT_NEAR(shown_at(r, "/Chapter1/UI/TaskComplete", true, button), back, 1e-6);
        EXPECT_EQ(writes(r, "TAsk"), counted_to(3));
    }
}

TEST(ChapterOne, ExitConfirmationOverThePauseMenu) {
    auto r = run_script(play({"start", "boy"},
                             "press @Ui_Manager.pause_Button\nwait 1\n"
                             "press @Ui_Manager.Exit_Button\nwait 1\n"
                             "press @Ui_Manager.No_Button\nwait 1\n"
                             "press @Ui_Manager.Exit_Button\nwait 1\n"
                             "press @Ui_Manager.Yes_Button\nwait 1\n"),
                        kPlay);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    double pause = called_at(r, "Ui_Manager.pause_Button");
    json freeze = first_from(r, "timescale", "value", 0.0, pause);
    ASSERT_FALSE(freeze.is_null());
    EXPECT_NEAR(gt(freeze), pause, 1e-6);
    EXPECT_NEAR(shown_at(r, "/Chapter1/UI/PauseMenu", true, pause), pause, 1e-6);
    EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Controls", false, pause), pause, 1e-6);
    json exit = first_from(r, "trace", "what", "Ui_Manager.Exit_Button");
    json no = first_from(r, "trace", "what", "Ui_Manager.No_Button");
    json yes = first_from(r, "trace", "what", "Ui_Manager.Yes_Button");
    ASSERT_FALSE(exit.is_null() || no.is_null() || yes.is_null());
    EXPECT_EQ(shown(r, "/Chapter1/UI/Exit_Menu", true)["frame"], exit["frame"]);
    EXPECT_EQ(shown(r, "/Chapter1/UI/Exit_Menu", false)["frame"], no["frame"]);
    // The pause menu stays under it, and the clock stays stopped, until yes.
    EXPECT_TRUE(shown(r, "/Chapter1/UI/PauseMenu", false).is_null());
    for (auto& e : r.of("timescale"))
        if (e["frame"] > freeze["frame"] && e["frame"] <= yes["frame"])
            ADD_FAILURE() << "time scale changed: " << e.dump();
    EXPECT_DOUBLE_EQ(gt(yes), gt(freeze));
    // Yes: the menu, which sets the clock going again.
    json menu = first_from(r, "scene", "name", "Main_Menu");
    ASSERT_FALSE(menu.is_null());
    EXPECT_LE(menu["frame"].get<int>() - yes["frame"].get<int>(), 1);
    EXPECT_FALSE(first_from(r, "timescale", "value", 1.0, gt(yes)).is_null());
}

// The three ways off the win screen, each from a full chapter.
TEST(ChapterOne, WinScreenRestartExitAndNextChapter) {
    const std::string full =
        play({"start", "boy", "mom", "inform", "clothes", "breakfast", "bike"});
    struct Case {
        const char* name;
        std::string tail;
    } cases[] = {
        {"restart", "press @Ui_Manager.Restart_Button\nwait 14\n"},
        {"exit", "press @Ui_Manager.Exit_Button\nwait 0.5\npress @Ui_Manager.Yes_Button\nwait 1\n"},
        {"next", "press @Ui_Manager.Chap1_Next_Button\nwait 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = run_script(full + c.tail, kPlay);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // Every home task counted; the bike ends the chapter 2 s after its press.
        EXPECT_EQ(writes(r, "TAsk"), counted_to(4));
        double bike = called_at(r, "Take_Bike.Interact_button");
        EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Controls", false, bike), bike, 1e-6);
        double win = shown_at(r, "/Chapter1/UI/YouWin", true, bike);
        EXPECT_NEAR(win - bike, 2, kSlack);
        EXPECT_NEAR(gt(first_from(r, "timescale", "value", 0.0, bike)), win, 1e-6);

        std::string what = c.name;
        if (what == "restart") {
            // The loading screen reloads the gameplay scene; "Level" stays and
            // chapter one plays from its opening again.
            double restart = called_at(r, "Ui_Manager.Restart_Button");
            EXPECT_NEAR(shown_at(r, "/Chapter1/UI/Loading", true, restart), restart, 1e-6);
            EXPECT_EQ(r.where("scene", "name", "Main_Gameplay").size(), 2u);
            EXPECT_EQ(writes(r, "Level"), std::vector<json>{1});
            int plays = 0;
            for (auto& e : r.where("timeline", "path", "/Chapter1/Opening/Starting_Cutscene"))
                plays += e["action"] == "play";
            EXPECT_EQ(plays, 2);
            auto openings = r.where("trace", "what", "End_Cutscene.One");
            EXPECT_EQ(openings.size(), 2u) << "the opening played again";
            EXPECT_TRUE(r.where("active", "path", "/Chapter2").empty());
        } else if (what == "exit") {
            EXPECT_FALSE(first_from(r, "scene", "name", "Main_Menu").is_null());
            EXPECT_EQ(writes(r, "Level"), std::vector<json>{1});
        } else {
            double next = called_at(r, "Ui_Manager.Chap1_Next_Button");
            json level = first_from(r, "store", "key", "Level", next);
            ASSERT_FALSE(level.is_null());
            EXPECT_EQ(level["value"], 2);
            EXPECT_NEAR(gt(level), next, 1e-6);
            EXPECT_NEAR(gt(first_from(r, "timescale", "value", 1.0, next)), next, 1e-6);
            EXPECT_NEAR(shown_at(r, "/Chapter2", true, next), next, 1e-6);
            EXPECT_NEAR(shown_at(r, "/Chapter1", false, next), next, 1e-6);
            // The win screen goes with its chapter root, not by itself.
            EXPECT_TRUE(shown(r, "/Chapter1/UI/YouWin", false).is_null());
            EXPECT_TRUE(r.where("scene", "name", "Main_Menu").empty());
        }
    }
}

TEST(ChapterOne, PlayerValuesOtherThanOneAndTwoTakeNeitherBranch) {
    // The opening: neither child is shown, yet the daydreams run and play begins.
    {
        auto r = run_script(
            play({"start"}, "press @Target.Select_Button\nstore Player 3\nwait 18\n"), kPlay);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        double opening = called_at(r, "Target.Level1");
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Gameplay/Boy"));
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Gameplay/Girl"));
        EXPECT_NEAR(shown_at(r, "/Chapter1/HUD/Controls") - opening, 14, kSlack);
    }
    const std::string to_wardrobe =
        play({"start", "boy", "mom", "inform", "to_clothes"},
             "enter /Chapter1/Stations/Stage3/Clothes_Station\nframes 2\n"
             "press @Change_Clothes.Interact_Function\nwait 1\n");
    // The wardrobe button: no figure, but the common tail still leads on and
    // counts the task; the table seats nobody, and no child comes back.
    {
        auto r = run_script(
            to_wardrobe + "store Player 3\npress @Change_Clothes.Change_Clothes_button\nwait 5\n",
            kPlay);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        double button = called_at(r, "Change_Clothes.Change_Clothes_button");
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Gameplay/Dummy_Boy"));
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Gameplay/Dummy_Girl"));
        EXPECT_TRUE(r.where("spawn", "from", "/Chapter1/Templates/Stars").size() == 1u)
            << "only the selection's";
        EXPECT_NEAR(shown_at(r, "/Chapter1/Stations/Stage4", true, button) - button, 2, kSlack);
        EXPECT_NEAR(called_at(r, "Change_Clothes.Gameplay", button) - button, 3.5, kSlack);
        EXPECT_EQ(writes(r, "TAsk"), counted_to(3));
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Gameplay/Boy", button));
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Gameplay/Table/Table_Boy"));
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Gameplay/Table/Table_Girl"));
    }
    const std::string to_breakfast = to_wardrobe +
                                     "press @Change_Clothes.Change_Clothes_button\nwait 4\n"
                                     "press @Ui_Manager.ContinueGame\n";
    // The breakfast prompt: no cutscene, but the prompt is used up.
    {
        auto r = run_script(to_breakfast +
                                "store Player 0\n"
                                "enter /Chapter1/Stations/Stage4/Breakfast_Station\nframes 2\n"
                                "press @Eat_Breakfast.Interact_button\nwait 12\n",
                            kPlay);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_FALSE(
            r.where("destroy", "path", "/Chapter1/HUD/Controls/Prompts/Prompt_Breakfast").empty());
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Breakfast/Boy_Breakfast"));
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Breakfast/Girl_Breakfast"));
        EXPECT_TRUE(r.where("timeline", "path", "/Chapter1/Breakfast/Boy_Breakfast").empty());
        EXPECT_TRUE(r.where("timeline", "path", "/Chapter1/Breakfast/Girl_Breakfast").empty());
        EXPECT_TRUE(ever_shown(r, "/Chapter1/Fades/Fade_Breakfast"))
            << "the fade comes in every case";
        EXPECT_EQ(writes(r, "TAsk"), counted_to(3));
    }
    // The breakfast close with the key changed during the cutscene: nobody
    // comes back, and the task still completes 4 s into the close.
    {
        auto r = run_script(
            to_breakfast +
                "enter /Chapter1/Stations/Stage4/Breakfast_Station\nframes 2\n"
                "press @Eat_Breakfast.Interact_button\nwait 5\nstore Player 0\nwait 20\n",
            kPlay);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        json hook = first_from(r, "active", "path", "/Chapter1/Breakfast/Boy_Breakfast/End_Hook");
        ASSERT_FALSE(hook.is_null());
        double close = gt(hook);
        EXPECT_NEAR(shown_at(r, "/Chapter1/Level_1/PlayerCam", true, close) - close, 1.8, kSlack);
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Gameplay/Boy", close));
        EXPECT_FALSE(ever_shown(r, "/Chapter1/Gameplay/Girl", close));
        json count = first_from(r, "store", "key", "TAsk", close);
        ASSERT_FALSE(count.is_null());
        EXPECT_EQ(count["value"], counted_to(4).back());
        EXPECT_NEAR(gt(count) - close, 1.8 + 4, kSlack);
    }
}
}  // namespace
