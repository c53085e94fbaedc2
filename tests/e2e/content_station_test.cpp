// A new task added as content alone: a Task_Station put between two of
// chapter one's stations, with its prompt, objective entry and line written in
// the scene file, is played by the story bot like any other.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "e2e/run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

using e2e::object_at;

// Returns a reference into the scene, so a push_back on it changes the document that is later
// written out. An object without "children" gets an empty array first, which leaves an array to
// append to in either case.
ordered_json& children_of(ordered_json& scene, const std::string& path) {
    ordered_json& o = object_at(scene, path);
    if (!o.contains("children")) o["children"] = ordered_json::array();
    return o["children"];
}

// A copy of the content with "Water the plants" between telling Mom and the clothes.
fs::path content_with_a_new_station() {
    // All edits are made on a copy in a fresh directory, so the content the other tests run on
    // stays as it is.
    const fs::path dir = fs::path(e2e::fresh_data_dir()) / "content";
    fs::copy(e2e::content_dir(), dir, fs::copy_options::recursive);
    const fs::path file = dir / "scenes" / "Main_Gameplay.json";
    // ordered_json keeps the keys in the order they were read, so the file written back differs
    // from the source only in the edits and the layout.
    ordered_json scene = ordered_json::parse(std::ifstream(file));

    // Telling Mom now hands over to the new station and its objective.
    auto& inform = object_at(scene, "/Chapter1/Stations/Stage2/Inform_Station")["components"][0]["fields"];
    // These two fields splice the station into the chain: telling Mom leads to Stage2b, and the
    // new station's "Next" names Stage3 and Obj_Clothes, where the story picks up again. Both ends
    // must change together or the route breaks.
    inform["ChangeClothesTask"] = "/Chapter1/Stations/Stage2b";
    inform["task3"] = "/Chapter1/HUD/Tasks/Obj_Water";

    // Taken by value, not by reference: renaming the copy leaves Obj_Clothes in place, and the new
    // station still needs that one as its follow-up.
    ordered_json entry = object_at(scene, "/Chapter1/HUD/Tasks/Obj_Clothes");
    entry["name"] = "Obj_Water";
    entry["active"] = false;
    entry["overrides"]["Text"]["components"][0]["fields"]["text"] = "Water the plants";
    children_of(scene, "/Chapter1/HUD/Tasks").push_back(entry);

    ordered_json prompt = object_at(scene, "/Chapter1/HUD/Controls/Prompts/Prompt_Inform");
    prompt["name"] = "Prompt_Water";
    // The whole onClick list is replaced, so the copied prompt no longer calls the station it came
    // from. The target has to spell out the names given further down, Stage2b and Water_Station.
    prompt["components"][0]["fields"]["onClick"] =
        ordered_json::array({{{"target", "/Chapter1/Stations/Stage2b/Water_Station"},
                              {"component", "Task_Station"},
                              {"operation", "Interact"}}});
    prompt["overrides"]["Label"]["components"][0]["fields"]["text"] = "Water";
    children_of(scene, "/Chapter1/HUD/Controls/Prompts").push_back(prompt);

    ordered_json line = object_at(scene, "/Chapter1/HUD/Subtitles/Inform_1");
    line["name"] = "Water_1";
    line["overrides"]["Line"]["components"][0]["fields"]["text"] = "The plants are thirsty too!";
    children_of(scene, "/Chapter1/HUD/Subtitles").push_back(line);

    // Beside where Mom was told.
    ordered_json station = ordered_json::parse(R"({"prefab": "ch1/station", "name": "Water_Station",
        "position": [3.2, 0, -1.2], "components": [{"class": "Task_Station", "fields": {
          "InteractButton": "/Chapter1/HUD/Controls/Prompts/Prompt_Water",
          "Controls": "/Chapter1/HUD/Controls", "Task": "/Chapter1/HUD/Tasks/Obj_Water",
          "Lines": ["/Chapter1/HUD/Subtitles/Water_1"], "Seconds": [2],
          "Next": ["/Chapter1/Stations/Stage3", "/Chapter1/HUD/Tasks/Obj_Clothes"]}}]})");
    // The wrapper starts inactive, so the station is not in play before Mom has been told; it is
    // the wrapper, not the station inside, that "ChangeClothesTask" points to.
    children_of(scene, "/Chapter1/Stations")
        .push_back({{"name", "Stage2b"}, {"active", false}, {"children", ordered_json::array({station})}});
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the game is started on it.
    std::ofstream(file) << scene.dump(1);
    return dir;
}

// The object at a path of names from a prefab file's root ("/Chapter3/...").
ordered_json& in_prefab(ordered_json& root, const std::string& path) {
    // A pointer, because the walk has to move on from object to object and a reference cannot be
    // reseated.
    ordered_json* o = &root;
    // Dropping the leading slash makes the root's name the first part. For
    // "/Chapter3/Stations/Cheetah_View", "Chapter3" is read and skipped without being compared,
    // then "Stations" and "Cheetah_View" are looked up in turn.
    std::istringstream parts(path.substr(1));
    std::string name;
    std::getline(parts, name, '/');  // the root's own name
    while (std::getline(parts, name, '/')) {
        ordered_json* found = nullptr;
        for (auto& c : o->at("children"))
            if (c.value("name", "") == name) found = &c;
        // A wrong path stops the test with the missing name, instead of an edit landing on some
        // other object.
        if (!found) throw std::runtime_error("no object " + name + " on the way to " + path);
        o = found;
    }
    return *o;
}

// A copy of the content with "Visit the penguins" between the cheetah and the elephant.
fs::path content_with_a_station_in_chapter_three() {
    const fs::path dir = fs::path(e2e::fresh_data_dir()) / "content";
    fs::copy(e2e::content_dir(), dir, fs::copy_options::recursive);
    const fs::path file = dir / "prefabs" / "ch3" / "chapter3.json";
    ordered_json ch3 = ordered_json::parse(std::ifstream(file));
    // The return type is spelled out because a plain lambda would return the array by value, and
    // each push_back would then go into a copy that is thrown away.
    auto children = [&](const std::string& path) -> ordered_json& {
        ordered_json& o = in_prefab(ch3, path);
        if (!o.contains("children")) o["children"] = ordered_json::array();
        return o["children"];
    };
    auto& cheetah = in_prefab(ch3, "/Chapter3/Stations/Cheetah_View")["components"][0]["fields"];
    cheetah["Elephant_Task"] = "/Chapter3/Stations/Penguin_Stop";
    cheetah["Task3"] = "/Chapter3/HUD/Tasks/Obj_Penguins";

    ordered_json entry = in_prefab(ch3, "/Chapter3/HUD/Tasks/Obj_Elephant");
    entry["name"] = "Obj_Penguins";
    entry["active"] = false;
    // The Text override is assigned whole, class included, so it does not depend on what the
    // copied entry already overrides.
    entry["overrides"]["Text"] = ordered_json::parse(
        R"({"components": [{"class": "Text", "fields": {"text": "Visit the penguins"}}]})");
    children("/Chapter3/HUD/Tasks").push_back(entry);

    const std::string prompts = "/Chapter3/Gameplay/Controls_Canvas/Controls/Prompts";
    ordered_json prompt = in_prefab(ch3, prompts + "/Prompt_Cheetah");
    prompt["name"] = "Prompt_Penguins";
    prompt["components"][0]["fields"]["onClick"] =
        ordered_json::array({{{"target", "/Chapter3/Stations/Penguin_Stop/Penguin_Station"},
                              {"component", "Task_Station"},
                              {"operation", "Interact"}}});
    children(prompts).push_back(prompt);

    ordered_json line = in_prefab(ch3, "/Chapter3/HUD/Subtitles/Ride_1");
    line["name"] = "Penguins_1";
    line["overrides"]["Line"] = ordered_json::parse(
        R"({"components": [{"class": "Text", "fields": {"text": "Look, penguins!"}}]})");
    children("/Chapter3/HUD/Subtitles").push_back(line);

    ordered_json station =
        ordered_json::parse(R"({"prefab": "ch1/station", "name": "Penguin_Station",
        "position": [0, 0, -160], "components": [{"class": "Task_Station", "fields": {
          "InteractButton": "/Chapter3/Gameplay/Controls_Canvas/Controls/Prompts/Prompt_Penguins",
          "Controls": "/Chapter3/Gameplay/Controls_Canvas/Controls", "Task": "/Chapter3/HUD/Tasks/Obj_Penguins",
          "Lines": ["/Chapter3/HUD/Subtitles/Penguins_1"], "Seconds": [2],
          "Next": ["/Chapter3/Stations/Elephant_Task", "/Chapter3/HUD/Tasks/Obj_Elephant"]}}]})");
    // As in chapter one, an inactive wrapper holds the station; its name must match the path given
    // to the cheetah's "Elephant_Task" and the prompt's target.
    children("/Chapter3/Stations")
        .push_back({{"name", "Penguin_Stop"},
                    {"active", false},
                    {"children", ordered_json::array({station})}});
    std::ofstream(file) << ch3.dump(1);
    return dir;
}

// The scripted route of chapter three, written for the story's stations
// alone, plays the added one on its way from the cheetah to the elephant.
TEST(ContentStation, AScriptedRoutePlaysAStationAddedInChapterThree) {
    const fs::path content = content_with_a_station_in_chapter_three();
    const e2e::Run r = e2e::run_script(
        e2e::script_file("ch3_from_menu.zds") + e2e::script_file("ch3_first_half.zds"),
        {"--content-dir", content.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.content_stations, 1);
    // Starts below any frame number, so the first call passes; after that each call's first
    // occurrence must come in a strictly later frame than the one before it.
    long at = -1;
    for (const char* what : {"Zoo_Task1.Exit_View_Function", "Task_Station.Interact",
                             "Elephant_Ride.Interact_Functions", "Feed_Stags.Interaction"}) {
        const nlohmann::json e = r.first("trace", "what", what);
        ASSERT_FALSE(e.is_null()) << what << " was never called";
        EXPECT_GT(e.at("frame").get<long>(), at) << what << " out of order";
        at = e.at("frame").get<long>();
    }
    EXPECT_EQ(r.stored("TAsk"), 7) << "the six of the first half and the added one";
}

// Runs the bot as a separate process and judges it by its exit code and by the order of the lines
// it prints.
TEST(ContentStation, TheStoryBotPlaysAStationAddedAsContentAlone) {
    const fs::path content = content_with_a_new_station();
    // The quotes keep paths with spaces whole in the shell, and 2>&1 brings error output into the
    // same text, so a failure message shows it too.
    const std::string cmd = std::string("'") + ZOODAY_BIN + "' autoplay --headless --chapter 1 --max-time 900 --data-dir '" +
                            e2e::fresh_data_dir() + "' --content-dir '" + content.string() + "' 2>&1";
    std::string text;
    std::FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f)) text += buf;
    const int status = pclose(f);
    // The exit code means something only after a normal exit, so that is checked first; a bot
    // killed by a signal fails here as well.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    std::size_t at = 0;
    for (const char* step : {"objective: Water the plants", "Task_Station.Interact", "completed: Water the plants",
                             "objective: Put on your day clothes", "reached the end of chapter 1"}) {
        // Each search starts where the last match began, so a step printed only before its
        // predecessor counts as missing. Starting at the match rather than past it is enough, as
        // no step's text can match at its predecessor's position.
        const std::size_t i = text.find(step, at);
        ASSERT_NE(i, std::string::npos) << "missing, in order: " << step << "\n" << text;
        at = i;
    }
}

}  // namespace
