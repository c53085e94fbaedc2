// `zooday validate` follows how a chapter's stations hand over to each other:
// one small chapter, wired wrong one way a case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/run.h"

namespace {

namespace fs = std::filesystem;

// The defaults are the well-wired chapter. The cases fill this in by position or with designated
// initialisers, so the order of the fields matters.
struct Wiring {
    // A raw JSON array, pasted in as Station_A's Next: the stage to show after A and the objective
    // entry that goes with it.
    std::string a_next = R"(["/Chapter/Stations/Stage_B", "/Chapter/HUD/Tasks/Obj_B"])";
    bool a_open_at_start = false;
    bool b_open_at_start = false;
};

std::string station(const std::string& name, const std::string& fields) {
    // The fields argument is a whole JSON object, braces included, and becomes the Task_Station's
    // fields unchanged.
    return R"({"name": ")" + name + R"(", "components": [
        {"class": "BoxCollider", "fields": {"isTrigger": true, "size": [3, 2, 3]}},
        {"class": "Task_Station", "fields": )" + fields + R"(}], "children": [{"name": "Marker"}]})";
}

// The chain runs Opening, A, B, C. Opening shows Stage_A, B's hand-over to C is fixed, and C has
// Ui_Manager in place of Next. Just A's hand-over and the opening state of A and B vary, so a case
// in which A also shows C gives C two stations that show it.
fs::path chapter(const Wiring& w) {
    const std::string a = station("Station_A", R"({"Task": "/Chapter/HUD/Tasks/Obj_A", "Next": )" + w.a_next + "}");
    const std::string b = station("Station_B", R"({"Task": "/Chapter/HUD/Tasks/Obj_B",
        "Next": ["/Chapter/Stations/Stage_C", "/Chapter/HUD/Tasks/Obj_C"]})");
    const std::string c = station("Station_C", R"({"Task": "/Chapter/HUD/Tasks/Obj_C", "Ui_Manager": "/Chapter/UI"})");
    const std::string entry = R"({"name": "Obj_X", "components": [{"class": "RectTransform"}, {"class": "Image"}]})";
    // Copies the template and swaps the five characters of Obj_X for another name. The template
    // has to keep that text: replace() throws if find() returns npos.
    auto named = [&](const char* n) {
        std::string e = entry;
        return e.replace(e.find("Obj_X"), 5, n);
    };
    fs::path dir = e2e::fresh_data_dir();
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["Story"]})";
    std::ofstream(dir / "scenes/Story.json") << R"({"objects": [
      {"name": "Chapter", "active": false, "children": [
        {"name": "UI", "components": [{"class": "Ui_Manager", "fields": {"Tasks": "/Chapter/HUD/Tasks"}}]},
        {"name": "Opening", "components": [{"class": "Task_Station", "fields": {
            "Next": ["/Chapter/Stations/Stage_A", "/Chapter/HUD/Tasks/Obj_A"]}}]},
        {"name": "HUD", "components": [{"class": "Canvas"}], "children": [
          {"name": "Tasks", "components": [{"class": "RectTransform"}], "children": [)" +
                                                    named("Obj_A") + ", " + named("Obj_B") + ", " + named("Obj_C") + R"(]}]},
        {"name": "Stations", "children": [
          {"name": "Stage_A", "active": )" + (w.a_open_at_start ? "true" : "false") +
                                                    R"(, "children": [)" + a + R"(]},
          {"name": "Stage_B", "active": )" + (w.b_open_at_start ? "true" : "false") +
                                                    R"(, "children": [)" + b + R"(]},
          {"name": "Stage_C", "active": false, "children": [)" + c + R"(]}]}]}]})";
    return dir;
}

// The report is expected at the station that suffers, which need not be the one miswired: when A's
// Next omits Stage_B the line names Station_B, while a missing objective entry is named at A
// itself.
TEST(ValidateWiring, EachMistakeIsNamedByTheStationItLeavesStranded) {
    struct Case {
        const char* what;
        Wiring wiring;
        const char* object;   // "" for the well-wired chapter
        const char* message;
    } cases[] = {
        {"well wired: A, then B, then C, which ends the chapter", {}, "", ""},
        {"nothing shows B", {R"(["/Chapter/HUD/Tasks/Obj_B"])"}, "/Chapter/Stations/Stage_B/Station_B",
         "nothing shows this station"},
        {"A open from the chapter's start, as a first station may be", {.a_open_at_start = true}, "", ""},
        {"B open from the start beside A", {.a_open_at_start = true, .b_open_at_start = true},
         "/Chapter/Stations/Stage_B/Station_B", "this station is open when its chapter starts, beside"},
        {"A hands over no objective", {R"(["/Chapter/Stations/Stage_B"])"}, "/Chapter/Stations/Stage_A/Station_A",
         "this station's task hands over no objective entry"},
        {"C shown by A as well as by B",
         {R"(["/Chapter/Stations/Stage_B", "/Chapter/Stations/Stage_C", "/Chapter/HUD/Tasks/Obj_B"])"},
         "/Chapter/Stations/Stage_C/Station_C", "two stations show this station"},
    };
    for (const Case& c : cases) {
        const e2e::Validated v = e2e::validate(chapter(c.wiring).string());
        // Collects the wiring messages found in the output. The well-wired cases look at this and
        // not at the exit code, so a report of another kind does not fail them.
        const std::string wiring_lines = [&] {
            std::string out;
            for (const char* m : {"shows this station", "open when its chapter", "hands over no objective"})
                if (v.text.find(m) != std::string::npos) out += m;
            return out;
        }();
        // An empty object marks a chapter that must raise none of these wiring messages.
        if (*c.object == '\0') {
            EXPECT_TRUE(wiring_lines.empty()) << c.what << ":\n" << v.text;
            continue;
        }
        // at the line where the station is written
        EXPECT_TRUE(e2e::reported_at(v.text, "scenes/Story.json", std::string(c.object) + ": " + c.message))
            << c.what << ":\n" << v.text;
        EXPECT_EQ(v.exit_code, 1) << c.what;
    }
}

}  // namespace
