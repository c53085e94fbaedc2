// Chapter three's end at the crocodile pond, end to end: Mia and Leo walking
// to their spots at the fence, the wait panel and the prompt, the crocodiles'
// cutscene, the selfie's two pictures and the win screen into chapter four.
// The zoo is the game's own content with the train ride's end already behind
// it: the two objects the ride switches on when it ends are on from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

namespace fs = std::filesystem;
using e2e::run_script;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60;
const std::string kPond = "/Chapter3/Stations/Crocodile_Pond/";
const std::string kStation = kPond + "Crocodile_Station/";
const std::string kLeo = kPond + "Friends_Walk/Friend_Boy";
const std::string kMia = kPond + "Friends_Walk/Friend_Girl";

double gt(const json& e) {
    return e.at("gt").get<double>();
}
long frame(const json& e) {
    return e.at("frame").get<long>();
}
json switched(const e2e::Run& r, const std::string& path, bool on, long from_frame = -1) {
    for (auto& e : r.where("active", "path", path))
        if (e.at("on").get<bool>() == on && frame(e) >= from_frame) return e;
    return json();
}
// The friend's animator told that the friend has stopped at the spot.
json stopped(const e2e::Run& r, const std::string& friend_path) {
    for (auto& e : r.where("param", "path", friend_path))
        if (e["name"] == "reached" && e["value"] == true) return e;
    return json();
}

// The content once, copied with the ride's hand-over switched on.
const std::string& after_the_train() {
    static const std::string dir = [] {
        fs::path to = fs::path(e2e::fresh_data_dir()) / "content";
        fs::copy(fs::path(E2E_SCRIPTS) / ".." / ".." / ".." / "content", to,
                 fs::copy_options::recursive);
        fs::path pond = to / "prefabs" / "ch3" / "crocodile_pond.json";
        json j = json::parse(std::ifstream(pond));
        for (auto& child : j["children"])
            if (child["name"] == "Friends_Walk" || child["name"] == "Crocodile_Station")
                child["active"] = true;
        // Here the friends set off from the halt as the chapter starts, well
        // before the script puts the child at the fence; at a stroll they
        // still come after the child, as they do behind it after the ride.
        for (auto& child : j["children"][0]["children"])
            if (child.contains("components"))
                for (auto& c : child["components"])
                    if (c["class"] == "MoveOnPathScript")
                        c["fields"]["speed"] = c["fields"]["speed"].get<double>() / 6;
        std::ofstream(pond) << j.dump(1);
        return to.string();
    }();
    return dir;
}

// From the chapter card with the child chosen; `after_entering` goes in
// once the child stands at the fence (a "Player" changed under the friends).
e2e::Run play_the_pond(int player, const std::string& after_entering = {},
                       std::string data_dir = {}, std::vector<std::string> args = {}) {
    std::string menu = e2e::script_file("ch3_from_menu.zds");
    menu.replace(menu.find("store Player 1"), 14, "store Player " + std::to_string(player));
    std::string pond = e2e::script_file("ch3_pond.zds");
    std::size_t entered = pond.find('\n', pond.find("enter ")) + 1;
    pond.insert(entered, after_entering);
    args.insert(args.begin(), {"--content-dir", after_the_train()});
    return run_script(menu + pond, args, std::move(data_dir));
}

const e2e::Run& girl_run() {
    static const e2e::Run r = play_the_pond(1);
    return r;
}

// Each spot sets its flag whatever "Player" holds (the prompt needs both
// flags), and stops its friend only for the girl or the boy.
TEST(CrocodilePond, FriendsSpotsSetTheirFlagsForAnyPlayerAndStopThemOnlyForAChild) {
    struct Case {
        const char* what;
        int player;
        const char* after_entering;
        bool friends_stop;
    };
    for (const Case& c : {Case{"the girl", 1, "", true}, Case{"the boy", 2, "", true},
                          Case{"Player 3", 1, "store Player 3\n", false},
                          Case{"Player 0", 1, "store Player 0\n", false}}) {
        SCOPED_TRACE(c.what);
        const e2e::Run r = c.player == 1 && !*c.after_entering
                               ? girl_run()
                               : play_the_pond(c.player, c.after_entering);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(stopped(r, kLeo).is_null(), !c.friends_stop);
        EXPECT_EQ(stopped(r, kMia).is_null(), !c.friends_stop);
        EXPECT_FALSE(switched(r, kStation + "HUD/Prompt_Crocodiles", true).is_null())
            << "both flags were set";
    }
}

// Waiting at the fence: the panel from the moment the child stands there,
// unchanged when Leo arrives, swapped for the prompt when Mia does.
TEST(CrocodilePond, PromptOnlyOnceBothFriendsHaveArrived) {
    const auto& r = girl_run();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    json wait = switched(r, kStation + "HUD/Wait_Panel", true);
    ASSERT_FALSE(wait.is_null());
    EXPECT_FALSE(switched(r, "/Chapter3/HUD/Tasks/Obj_Crocodiles", false).is_null());
    json leo = stopped(r, kLeo), mia = stopped(r, kMia);
    ASSERT_FALSE(leo.is_null());
    ASSERT_FALSE(mia.is_null());
    ASSERT_LT(frame(wait), frame(leo));
    EXPECT_GT(gt(mia) - gt(leo), 1.0) << "one friend there a while before the other";
    json prompt = switched(r, kStation + "HUD/Prompt_Crocodiles", true);
    ASSERT_FALSE(prompt.is_null());
    EXPECT_GT(frame(prompt), frame(mia));
    EXPECT_LE(gt(prompt) - gt(mia), 2 * kFrame + 1e-6)
        << "at the next physics step with the child inside";
    json wait_off = switched(r, kStation + "HUD/Wait_Panel", false, frame(wait));
    ASSERT_FALSE(wait_off.is_null());
    EXPECT_EQ(frame(wait_off), frame(prompt));
}

// The prompt fades into the crocodiles' cutscene; its last frame hands back
// (the task counted) and opens the selfie.
TEST(CrocodilePond, CutsceneEndsInTheSelfieTask) {
    const auto& r = girl_run();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    json press = r.first("trace", "what", "Crocodile_Task.Interaction");
    ASSERT_FALSE(press.is_null());
    json cut = switched(r, kStation + "Croc_Cutscene", true);
    ASSERT_FALSE(cut.is_null());
    EXPECT_NEAR(gt(cut) - gt(press), 3.0, 2 * kFrame + 1e-6);
    bool snapped = false;
    for (auto& e : r.where("anim", "path", kStation + "Croc_Cutscene/Croc_Big"))
        if (e["state"] == "Snap") snapped = true;
    EXPECT_TRUE(snapped);
    json hook = switched(r, kStation + "Croc_Cutscene/End_Hook", true);
    ASSERT_FALSE(hook.is_null());
    json selfie = switched(r, kStation + "Take_Selfies/Selfie_HUD/Selfie_Button", true);
    ASSERT_FALSE(selfie.is_null());
    EXPECT_NEAR(gt(selfie) - gt(hook), 3.0, 2 * kFrame + 1e-6);
    EXPECT_FALSE(switched(r, "/Chapter3/HUD/Tasks/Obj_Selfie", true).is_null());
    EXPECT_FALSE(switched(r, "/Chapter3/UI/TaskComplete", true, frame(selfie)).is_null());
}

// Width and height from a PNG's header, or {0, 0} for anything else.
std::pair<int, int> png_size(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> head(24);
    if (!in.read(reinterpret_cast<char*>(head.data()), 24)) return {0, 0};
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, head.begin()) ||
        std::string(head.begin() + 12, head.begin() + 16) != "IHDR")
        return {0, 0};
    auto be = [&](int at) {
        return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    return {be(16), be(20)};
}

// The selfie at 14:07:09 on 5 March 2024: the dated picture at once, "Zoo
// Selfie" a second later, both full-screen PNGs; then the win screen, whose
// next button goes on into chapter four.
TEST(CrocodilePond, SelfieWritesTheDatedPictureAndZooSelfieThenTheWinScreen) {
    const std::string data = e2e::fresh_data_dir();
    auto r = play_the_pond(1, "", data);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const fs::path dated = fs::path(data) / "Screenshot05-03-2024-14-07-09.png";
    const fs::path zoo = fs::path(data) / "Zoo Selfie";
    EXPECT_EQ(png_size(dated), std::make_pair(1280, 720));
    EXPECT_EQ(png_size(zoo), std::make_pair(1280, 720));
    json shot = r.first("trace", "what", "TakeScreenshot.TakeAShot");
    json first = r.first("file", "path", dated.string());
    json second = r.first("file", "path", zoo.string());
    ASSERT_FALSE(shot.is_null());
    ASSERT_FALSE(first.is_null());
    ASSERT_FALSE(second.is_null());
    EXPECT_EQ(frame(first), frame(shot)) << "taken from the frame of the press";
    EXPECT_NEAR(gt(second) - gt(first), 1.0, 2 * kFrame + 1e-6);
    json flash = switched(r, kStation + "Flash", true);
    ASSERT_FALSE(flash.is_null());
    EXPECT_EQ(frame(flash), frame(first));
    json won = switched(r, "/Chapter3/UI/YouWin", true);
    ASSERT_FALSE(won.is_null());
    EXPECT_NEAR(gt(won) - gt(second), 2.0, 2 * kFrame + 1e-6);
    json next = r.first("trace", "what", "Ui_Manager.Chap3_Next_Button");
    ASSERT_FALSE(next.is_null());
    EXPECT_GT(frame(next), frame(won));
    EXPECT_FALSE(switched(r, "/Chapter4", true, frame(next)).is_null());
    EXPECT_EQ(r.stored("Level"), 4);
}

// A child who walks on from the station towards the water meets the pond's
// south fence (z = -285, the station 2 m before it, facing north) and never
// the water: the level does not fail.
TEST(CrocodilePond, WalkingOnTowardsTheWaterStopsAtTheFence) {
    const std::string girl = "/Chapter3/Gameplay/Girls/Girl";
    // Put there facing the way the chapter began (south), the camera behind:
    // on towards the water is back towards the camera.
    auto r = play_the_pond(1, "axis Vertical -1\nwait 8\naxis Vertical 0\n", {},
                           {"--watch", girl + "#position"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    double nearest = -1000;
    for (auto& e : r.where("watch", "path", girl))
        if (double z = e.at("value")[2].get<double>(); z < -250) nearest = std::max(nearest, z);
    EXPECT_GT(nearest, -286.0) << "the child walked up to the fence";
    EXPECT_LT(nearest, -285.0) << "and no further";
    EXPECT_TRUE(switched(r, "/Chapter3/UI/LevelFailed", true).is_null());
}

}  // namespace
