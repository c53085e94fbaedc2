// `zooday validate` finds the faults a child trips over that no scripted run
// sees: a guide trail that leads nowhere or through furniture, water that
// fails the level with a side a child can walk through, a prompt that
// nothing hides once its task runs, an objective the screens leave up. One small chapter, broken
// one way a case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

namespace fs = std::filesystem;

// How the fixture is built; each case changes one thing.
struct Layout {
    // Searched for "Station_A" and not followed as a path: with it the trail is written as the
    // station's child, without it beside the station under Stage.
    std::string trail_parent = "/Chapter/Stations/Stage";  // where Trail lives
    std::string trail_offset = "[0, 0, 0]";                // Trail's own position
    std::string station_turn = "[0, 0, 0]";
    // Has an effect just when trail_parent lies in Station_A; elsewhere trail() writes the same
    // numbers either way.
    bool trail_in_world = false;  // pieces written as world positions under the turned station
    bool bench_on_trail = false;
    bool north_fence = true;
    float north_gap = 0;                     // metres of the north fence left out at its middle
    // Also spliced into the station's InteractButton path, so the reference follows the prompt to
    // its new parent. Any other name would leave the prompt out of both panels.
    std::string prompt_parent = "Controls";  // under HUD: "Controls" or "Prompts"
    bool objective_on_station = false;       // Obj_A on the stage's own canvas, not in HUD/Tasks
    // The Marker's y; its cylinder is centred 0.02 higher, at 0.08 as built.
    float ring_height = 0.06f;               // the station's ring over a path whose top is at 0.055
};

std::string piece(int i, float x, float z) {
    return R"({"name": "P)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) +
           ", 0.07, " + std::to_string(z) + R"(], "components": [{"class": "SpriteRenderer"}]})";
}

// Pieces from the player's start (0, 0) to 2 m short of the station at (0, -20).
std::string trail(const Layout& l) {
    std::string pieces;
    for (int i = 0; i < 10; ++i) {
        // P0 lands at 0, P4 at -8 and P9 at -18. The expected messages name these pieces and
        // points, so a new count or spacing means new messages too.
        float z = -2.0f * float(i);
        // Under a station turned a quarter, a world point (0, z) sits at local
        // (-(z + 20), 0): what the author meant. Written as world, it is not.
        float lx = 0, lz = z;
        // For P9, z is -18 and lx becomes -2, which the quarter turn carries to 2 m in front of
        // the station, back at world (0, -18). Left as (0, -18) in local space, the same piece
        // ends up at world (-18, -20).
        if (!l.trail_in_world && l.trail_parent.find("Station_A") != std::string::npos)
            lx = -(z + 20), lz = 0;
        pieces += (i ? ", " : "") + piece(i, lx, lz);
    }
    return R"({"name": "Trail", "position": )" + l.trail_offset +
           R"(, "components": [{"class": "Trail"}], "children": [)" + pieces + "]}";
}

// The box runs along x and is 1.6 high, 0.3 thick and centred at 0.8, so it stands on the ground.
// A turn of 90 about y makes the length run along z, as the west and east sides need.
std::string fence(const std::string& name, const std::string& pos, float length, bool turned) {
    return R"({"name": ")" + name + R"(", "position": )" + pos +
           (turned ? R"(, "rotation": [0, 90, 0])" : "") +
           R"(, "components": [{"class": "BoxCollider", "fields": {"size": [)" +
           std::to_string(length) + R"(, 1.6, 0.3], "center": [0, 0.8, 0]}}]})";
}

fs::path content(const Layout& l) {
    const bool in_station = l.trail_parent.find("Station_A") != std::string::npos;
    // The station keeps this place in the tree whatever the layout, because the prompt's onClick
    // target is written out in full further down.
    std::string station =
        R"({"name": "Station_A", "position": [0, 0, -20], "rotation": )" + l.station_turn +
        R"(, "components": [
          {"class": "BoxCollider", "fields": {"isTrigger": true, "size": [3.2, 2, 3.2], "center": [0, 1, 0]}},
          {"class": "Home_Checkpoint", "fields": {"InteractButton": "/Chapter/HUD/)" +
        l.prompt_parent + R"(/Prompt_A", "Controls": "/Chapter/HUD/Controls"}}],
        "children": [{"name": "Marker", "position": [0, )" +
        std::to_string(l.ring_height) +
        R"(, 0], "components": [{"class": "MeshRenderer", "fields": {"model": {"kind": "model",
            "parts": [{"shape": "cylinder", "position": [0, 0.02, 0], "scale": [1.6, 0.03, 1.6]}]}}}]})" +
        (in_station ? ", " + trail(l) : std::string()) + "]}";
    // The string keeps its own trailing comma, so an empty one can be spliced in ahead of Fence_S
    // and the JSON stays valid.
    std::string north;
    if (l.north_fence && l.north_gap <= 0) north = fence("Fence_N", "[0, 0, 10]", 20, false) + ", ";
    if (l.north_fence && l.north_gap > 0) {
        // For a gap of 1.2 each half is 9.4 long and centred 5.3 from the middle, so the pieces
        // run from 0.6 to 10 on either side: the outer corners stay closed and just the middle
        // opens.
        float half = (20 - l.north_gap) / 2;
        north =
            fence("Fence_NW", "[" + std::to_string(-5 - l.north_gap / 4) + ", 0, 10]", half,
                  false) +
            ", " +
            fence("Fence_NE", "[" + std::to_string(5 + l.north_gap / 4) + ", 0, 10]", half, false) +
            ", ";
    }
    std::string prompt =
        R"({"name": "Prompt_A", "components": [{"class": "RectTransform"}, {"class": "Button",
        "fields": {"onClick": [{"target": "/Chapter/Stations/Stage/Station_A", "component": "Home_Checkpoint",
                                "operation": "Interact_Function"}]}}]})";
    std::string controls =
        R"({"name": "Controls", "components": [{"class": "RectTransform"}], "children": [)" +
        (l.prompt_parent == "Controls" ? prompt : std::string()) + "]}";
    std::string prompts =
        R"({"name": "Prompts", "components": [{"class": "RectTransform"}], "children": [)" +
        (l.prompt_parent == "Prompts" ? prompt : std::string()) + "]}";

    std::string objective =
        R"({"name": "Obj_A", "components": [{"class": "RectTransform"}, {"class": "Image"}]})";
    // Tasks is written even when it is empty, since Ui_Manager's Tasks field refers to it by path;
    // the objective goes either here or on the stage's HUD.
    std::string tasks =
        R"({"name": "Tasks", "components": [{"class": "RectTransform"}], "children": [)" +
        (l.objective_on_station ? std::string() : objective) + "]}";
    std::string stage_hud =
        R"({"name": "HUD", "components": [{"class": "Canvas"}], "children": [)" +
        (l.objective_on_station ? objective : std::string()) + "]}";

    fs::path dir = e2e::fresh_data_dir();
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["Story"]})";
    // The pond is 40 m off to the side, away from the trail. Its 16 m of water lies inside 20 m
    // fences, 2 m from each. The bench shares P4's spot at (0, -8), with its slab at 0.45 over the
    // piece at 0.07, and the path's box is centred on the station.
    std::ofstream(dir / "scenes/Story.json")
        << R"({"objects": [
      {"name": "Chapter", "active": false, "children": [
        {"name": "UI", "components": [{"class": "Ui_Manager", "fields": {"Tasks": "/Chapter/HUD/Tasks"}}]},
        {"name": "Gameplay", "children": [{"name": "Girl", "tag": "Player", "position": [0, 0, 1]}]},
        {"name": "HUD", "components": [{"class": "Canvas"}], "children": [)" +
               controls + ", " + prompts + ", " + tasks + R"(]},
        {"name": "Stations", "children": [{"name": "Stage", "children": [)" +
               station + (in_station ? "" : ", " + trail(l)) + ", " + stage_hud + R"(]}]}]},
      {"name": "Park", "children": [{"name": "Path", "position": [0, 0.04, -20], "components": [
          {"class": "MeshRenderer", "fields": {"model": {"kind": "model", "parts": [
            {"shape": "box", "scale": [4, 0.03, 4]}]}}}]}, )" +
               (l.bench_on_trail ? R"({"name": "Bench", "position": [0, 0, -8],
          "components": [{"class": "MeshRenderer", "fields": {"model": {"kind": "model", "parts": [
            {"shape": "box", "position": [0, 0.45, 0], "scale": [1.8, 0.08, 0.5]}]}}}]}, )"
                                 : "") +
               R"({"name": "Pond", "position": [40, 0, 0], "children": [)" + north +
               fence("Fence_S", "[0, 0, -10]", 20, false) + ", " +
               fence("Fence_W", "[-10, 0, 0]", 20, true) + ", " +
               fence("Fence_E", "[10, 0, 0]", 20, true) + R"(,
          {"name": "Water", "components": [{"class": "BoxCollider", "fields": {"isTrigger": true,
            "size": [16, 1.2, 16], "center": [0, 0.6, 0]}}, {"class": "Water_Detection"}]}]}]}]})";
    return dir;
}

TEST(ValidateStory, FindsTheFaultsAChildTripsOver) {
    // Each fault is named at the file and line its object is written at.
    const std::string file;
    struct Case {
        const char* what;
        Layout layout;
        std::vector<std::string>
            reported;  // each a line's start; none: the chapter validates clean
    };
    Layout moved, world_under_turn, local_under_turn, bench, no_fence, narrow_gap, wide_gap,
        outside, stray;
    // The sideways shift swamps the other distances: P9 is 150 m across and 2 m along from its
    // station, P0 150 m across and 1 m along from Girl, and both round to 150.0.
    moved.trail_offset = "[150, 0, 0]";
    world_under_turn.trail_parent = local_under_turn.trail_parent =
        "/Chapter/Stations/Stage/Station_A";
    world_under_turn.station_turn = local_under_turn.station_turn = "[0, 90, 0]";
    // The one difference between the two turned layouts: the station's turn and the trail's parent
    // are the same, so a fault here comes from the coordinates alone.
    world_under_turn.trail_in_world = true;
    bench.bench_on_trail = true;
    no_fence.north_fence = false;
    // These two gaps bracket the width of a child as the validator takes it: 0.4 must pass and 1.2
    // must be reported.
    narrow_gap.north_gap = 0.4f;
    wide_gap.north_gap = 1.2f;
    outside.prompt_parent = "Prompts";
    stray.objective_on_station = true;
    Layout paved = Layout{};
    // This puts the ring's centre at 0.02, under the path's top at 0.055.
    paved.ring_height = 0;
    // The unchanged layout comes first as a control: if it were not clean, the faults in the other
    // cases could not be put down to what they change. An entry may stop short of the full
    // message, as the turned station's P9 line does.
    const Case cases[] = {
        {"as built", Layout{}, {}},
        {"a trail moved away from its station and start",
         moved,
         {file + "/Chapter/Stations/Stage/Trail: Trail: piece P9 (the last) at (150.0, -18.0) is "
                 "150.0 m from "
                 "its station /Chapter/Stations/Stage/Station_A",
          file + "/Chapter/Stations/Stage/Trail: Trail: piece P0 (the first) at (150.0, 0.0) "
                 "starts 150.0 m from "
                 "the nearest hand-over point /Chapter/Gameplay/Girl"}},
        {"world positions written under a turned station",
         world_under_turn,
         {file + "/Chapter/Stations/Stage/Station_A/Trail: Trail: piece P9 (the last) at (-18.0, "
                 "-20.0)",
          file + "/Chapter/Stations/Stage/Station_A/Trail: Trail: piece P0 (the first) at (0.0, "
                 "-20.0) starts 21.0 m"}},
        {"the same trail written in the station's own space", local_under_turn, {}},
        {"a bench on the trail",
         bench,
         {file +
          "/Chapter/Stations/Stage/Trail: Trail: piece P4 at (0.0, -8.0) lies under /Park/Bench"}},
        {"the pond's north fence removed",
         no_fence,
         {file +
          "/Park/Pond/Water: Water_Detection: the trigger fails the level and can be walked into"}},
        {"a gap in the fence narrower than a child", narrow_gap, {}},
        {"a gap in the fence a child walks through",
         wide_gap,
         {file +
          "/Park/Pond/Water: Water_Detection: the trigger fails the level and can be walked into"}},
        {"a prompt outside the controls overlay",
         outside,
         {file + "/Chapter/HUD/Prompts/Prompt_A: Button: the prompt starts the task of "
                 "/Chapter/Stations/Stage/Station_A but lies neither under the controls overlay "
                 "nor with its station"}},
        {"an objective entry on its station's own canvas",
         stray,
         {file + "/Chapter/Stations/Stage/HUD/Obj_A: an objective entry outside its chapter's "
                 "objective panel"}},
        {"a station's ring under the path",
         paved,
         {file +
          "/Chapter/Stations/Stage/Station_A/Marker: the station's ring lies under /Park/Path"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::Validated v = e2e::validate(content(c.layout).string());
        EXPECT_EQ(v.exit_code, c.reported.empty() ? 0 : 1) << v.text;
        for (const std::string& line : c.reported)
            EXPECT_TRUE(e2e::reported_at(v.text, "scenes/Story.json", line)) << line << "\n" << v.text;
        // The count catches a further problem beside the listed ones, and a clean case has to
        // print "0 problem(s)".
        const std::string count = std::to_string(c.reported.size()) + " problem(s)";
        EXPECT_NE(v.text.find(count), std::string::npos) << v.text;
    }
}

}  // namespace
