// The ambient world end to end: the door finder among more parts than there
// are number keys, the real house (a child opens the kitchen door and walks
// on through it to Mom), the television and the self-removing sparkles.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

using e2e::run_script;
using nlohmann::json;

constexpr const char* kOpen = "h004_openAnim_S.sandAnimOpen";
constexpr const char* kOn = "h004_openAnim_S.sandAnimOn";

double gt(const json& e) { return e.at("gt").get<double>(); }

std::string drawers_content() { return std::string(E2E_SCRIPTS) + "/doors_content"; }

// The parts that got "sandAnimOpen" within [from, to) of game time.
std::vector<std::string> toggled(const e2e::Run& r, double from, double to) {
    std::vector<std::string> out;
    for (auto& e : r.where("trace", "what", kOpen))
        if (gt(e) >= from && gt(e) < to) out.push_back(e.at("path").get<std::string>());
    return out;
}

std::vector<json> between(const std::vector<json>& events, double from, double to) {
    std::vector<json> out;
    for (auto& e : events)
        if (gt(e) >= from && gt(e) < to) out.push_back(e);
    return out;
}

// The script's beats (doors_drawers.zds), in game seconds.
constexpr double kWalkIn = 1.0, kStand = 1.3, kKey = 2.3, kFire2 = 2.5, kTap = 2.7, kWalkOut = 3.3;

TEST(DoorFinder, TwelveDrawersLabelledTypedTappedAndLeft) {
    auto r = run_script(e2e::script_file("doors_drawers.zds"), {"--content-dir", drawers_content()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto spawns = r.of("spawn");
    // Standing at the start builds nothing.
    EXPECT_TRUE(between(spawns, 0, kWalkIn).empty());
    // The first step labels all twelve at once, in the order the box finds them.
    auto built = between(spawns, kWalkIn, kStand + 0.2);
    ASSERT_EQ(built.size(), 12u);
    for (std::size_t i = 0; i < built.size(); ++i) {
        char want[64];
        std::snprintf(want, sizeof want, "/Drawers/D%02zu/Label(Clone)", i + 1);
        EXPECT_EQ(built[i]["path"], want);
        EXPECT_EQ(built[i]["frame"], built[0]["frame"]);
    }
    // Standing among them neither builds nor removes.
    EXPECT_TRUE(between(spawns, kStand + 0.2, kWalkOut + 0.1).empty());
    EXPECT_TRUE(between(r.of("destroy"), 0, kWalkOut + 0.1).empty());

    // "1" alone: label 1, not 10, 11 or 12.
    EXPECT_EQ(toggled(r, kKey, kFire2), (std::vector<std::string>{"/Drawers/D01"}));
    // "1" with Fire2: label 11, and indices 10 and 11 are out of range.
    EXPECT_EQ(toggled(r, kFire2, kTap), (std::vector<std::string>{"/Drawers/D11"}));
    auto out_of_range = r.where("log", "text", "Out of range");
    ASSERT_EQ(out_of_range.size(), 2u);
    EXPECT_EQ(out_of_range[0]["frame"], r.where("trace", "what", kOpen)[1]["frame"]);
    // A tap on label 5 toggles drawer 5.
    EXPECT_EQ(toggled(r, kTap, kWalkOut), (std::vector<std::string>{"/Drawers/D05"}));
    // Every toggle switches its part's motion on in the same frame.
    EXPECT_EQ(r.where("trace", "what", kOn).size(), 3u);

    // Walking away removes all twelve.
    auto removed = between(r.of("destroy"), kWalkOut, 1e9);
    std::set<std::string> gone;
    for (auto& e : removed) gone.insert(e.at("path").get<std::string>());
    EXPECT_EQ(gone.size(), 12u);
}

// Fire2 from a real input: its key (Alt; with the digit typed, or only its
// key pressed where the system types nothing under Alt) and the on-screen
// "10+", which shows only once labels past 9 stand.
TEST(DoorFinder, Fire2FromItsKeyAndFromTheOnScreenButtonReachesTheLabelsPastNine) {
    const std::string shift = "/Child/Finder/Shift/Fire2";
    struct Case {
        const char* how;
        std::string lines;
        const char* toggled;
    } cases[] = {
        {"Alt and 1 typed", "keydown Alt\ntype 1\nframes 1\nkeyup Alt\n", "/Drawers/D11"},
        {"Alt and the 1 key alone", "keydown Alt\nkey 1\nframes 1\nkeyup Alt\n", "/Drawers/D11"},
        {"10+ held and 2 typed",
         "down " + shift + "\nframes 2\ntype 2\nframes 1\nup " + shift + "\n", "/Drawers/D12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto r = run_script("wait 1\naxis Horizontal 1\nwait 0.3\naxis Horizontal 0\nwait 1\n" +
                                c.lines + "wait 0.5\nquit\n",
                            {"--content-dir", drawers_content()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(toggled(r, kStand, 1e9), (std::vector<std::string>{c.toggled}));
        json shown = r.first("active", "path", shift);
        ASSERT_FALSE(shown.is_null());
        EXPECT_TRUE(shown["on"].get<bool>());
        EXPECT_EQ(shown["frame"], r.of("spawn").at(9)["frame"]) << "shown with the tenth label";
    }
}

TEST(DoorFinder, HouseDoorOpensByNumberAndTheChildWalksThroughToMom) {
    auto r = run_script(e2e::script_file("doors_house.zds"), {"--scene", "Main_Gameplay"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string door = "/Home/Doors_And_Drawers/Bedroom_Kitchen/";
    // Near the bedroom's door to the kitchen its two leaves are labelled...
    std::vector<std::string> labels;
    for (auto& e : r.of("spawn"))
        if (e.at("from").get<std::string>().find("/Door_Finder/Label") != std::string::npos)
            labels.push_back(e.at("path").get<std::string>());
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0], door + "Leaf_A/Label(Clone)");
    EXPECT_EQ(labels[1], door + "Leaf_B/Label(Clone)");
    // ..."1" and "2" open them...
    std::vector<std::string> opened;
    for (auto& e : r.where("trace", "what", kOpen)) opened.push_back(e.at("path").get<std::string>());
    EXPECT_EQ(opened, (std::vector<std::string>{door + "Leaf_A", door + "Leaf_B"}));
    // ...and the child walks on past the open door into Mom's station.
    json prompt = r.first("active", "path", "/Chapter1/HUD/Controls/Prompts/Prompt_Mom");
    ASSERT_FALSE(prompt.is_null());
    EXPECT_GT(gt(prompt), gt(r.where("trace", "what", kOpen).back()));
    EXPECT_TRUE(prompt["on"].get<bool>());
    // Once the doorway is behind it, its labels go.
    EXPECT_FALSE(r.first("destroy", "path", door + "Leaf_A/Label(Clone)").is_null());
}

TEST(Television, ShowsItsFourPicturesInTurnAboutEveryTwoSeconds) {
    auto r = run_script("wait 11\nquit\n", {"--scene", "Main_Gameplay"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string tv = "/Home/Living_Room/TV/Pictures/";
    std::vector<std::string> shown;
    std::vector<double> at;
    for (auto& e : r.of("active")) {
        std::string path = e.at("path");
        if (path.rfind(tv, 0) == 0 && e.at("on").get<bool>()) {
            shown.push_back(path.substr(tv.size()));
            at.push_back(gt(e));
        }
    }
    ASSERT_EQ(shown, (std::vector<std::string>{"Hills", "Fish", "Night", "Flower", "Hills"}));
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 2.0 * static_cast<double>(i + 1), 0.1);
}

TEST(Sparkles, EveryCopyRemovesItselfHalfASecondAfterItAppears) {
    // Chapter one up to the outfit: the selection stars and the wardrobe's.
    const std::string script = e2e::chapter_one({"start", "girl", "mom", "inform", "clothes"});
    auto r = run_script(script, {"--scene", "Main_Gameplay"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto copies = r.where("spawn", "from", "/Chapter1/Templates/Stars");
    ASSERT_GE(copies.size(), 2u);
    for (auto& c : copies) {
        // Copies share their name: the removal that follows this one.
        json gone;
        for (auto& d : r.where("destroy", "path", c.at("path")))
            if (gt(d) >= gt(c)) {
                gone = d;
                break;
            }
        ASSERT_FALSE(gone.is_null()) << c.dump();
        // Destroyed at the end of the frame its half second runs out in.
        EXPECT_NEAR(gt(gone) - gt(c), 0.5, 1.0 / 60 + 1e-6) << c.dump();
    }
}

TEST(CreatureDemo, FourAndFiveInOneFrameRaiseTakeDamageAndDeadOnEveryCreature) {
    // The scene's panel list brings the demo up in place of the ad test panel.
    auto r = run_script(
        "wait 0.3\npress /Panel_List/Card/Creature_Demo\nwait 0.7\n"
        "keydown 4\nkeydown 5\nframes 1\nkeyup 4\nkeyup 5\nwait 3\nquit\n",
        {"--scene", "Dev_Tools"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    json swap = r.first("active", "path", "/AdTestPanel");
    ASSERT_FALSE(swap.is_null());
    EXPECT_FALSE(swap["on"].get<bool>());
    const std::string creatures = "/Creature_Demo/Creatures/";
    for (const char* name : {"Ooze_Green", "Ooze_Purple", "Ooze_Orange"}) {
        const std::string path = creatures + name;
        json hurt, dead;
        for (auto& e : r.where("param", "path", path)) {
            if (e["value"] != true) continue;
            if (e["name"] == "TakeDamage" && hurt.is_null()) hurt = e;
            if (e["name"] == "Dead" && dead.is_null()) dead = e;
        }
        ASSERT_FALSE(hurt.is_null()) << name;
        ASSERT_FALSE(dead.is_null()) << name;
        EXPECT_EQ(hurt["frame"], dead["frame"]) << name;
        // The state machine uses them up: the creature falls once and gets up again.
        std::vector<std::string> states;
        for (auto& e : r.where("anim", "path", path)) states.push_back(e.at("state"));
        EXPECT_EQ(states, (std::vector<std::string>{"Idle", "Dead", "Idle"})) << name;
    }
}

}  // namespace
