// `zooday validate` reports an in-game screen that draws beneath a fade of
// its own chapter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/run.h"

namespace {

namespace fs = std::filesystem;

// A fade panel: an image whose animator has the bool "FadeOut".
std::string fade(const std::string& name) {
    // The name is pasted in unescaped, so it must need no JSON escaping. The lone "Idle" state has
    // no tracks and is there because the controller names it as its default.
    return R"({"name": ")" + name + R"(", "components": [{"class": "Image"}, {"class": "Animator", "fields": {"controller":
        {"kind": "animator", "parameters": [{"name": "FadeOut", "type": "bool"}], "default": "Idle",
         "states": [{"name": "Idle", "clip": {"length": 1, "tracks": []}}]}}}]})";
}

// Chapter1's win screen on a UI canvas, its fades on a canvas at 20;
// Chapter2's fade far above, which is none of Chapter1's business.
fs::path content_with(const std::string& ui_canvas, const std::string& screen_components) {
    fs::path dir = e2e::fresh_data_dir();
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["Layers"]})";
    // Both arguments are pasted straight into "components" arrays, so each has to be one or more
    // complete component objects joined by commas. UI is written before Fades, and the tie case
    // depends on that order. Ui_Manager's YouWin field is what points at the screen.
    std::ofstream(dir / "scenes/Layers.json") << R"({"objects": [
      {"name": "Chapter1", "children": [
        {"name": "UI", "components": [)" + ui_canvas + R"(,
            {"class": "Ui_Manager", "fields": {"YouWin": "/Chapter1/UI/YouWin"}}],
         "children": [{"name": "YouWin", "components": [)" + screen_components + R"(]}]},
        {"name": "Fades", "components": [{"class": "Canvas", "fields": {"sortOrder": 20}}],
         "children": [)" + fade("Fade_Bike") + R"(]}]},
      {"name": "Chapter2", "children": [
        {"name": "Fades", "components": [{"class": "Canvas", "fields": {"sortOrder": 90}}],
         "children": [)" + fade("Fade") + R"(]}]}]})";
    return dir;
}

TEST(ValidateLayers, AScreenBeneathAFadeOfItsOwnChapterIsReported) {
    const std::string rect = R"({"class": "RectTransform"})";
    struct Case {
        const char* what;
        std::string ui_canvas, screen;
        bool reported;
    };
    // Fade_Bike sits on a canvas at 20, so the screen's own effective order decides. 10 is beneath
    // it, and a nested 30 without overrideSorting still counts as the parent's 10; with
    // overrideSorting, or with the UI canvas itself at 30, the screen is above.
    const Case cases[] = {
        {"screens on a canvas under the fades'", R"({"class": "Canvas", "fields": {"sortOrder": 10}})", rect, true},
        {"a tie goes by hierarchy: the fades come later", R"({"class": "Canvas", "fields": {"sortOrder": 20}})", rect,
         true},
        {"a nested canvas that does not override sorting draws with its parent",
         R"({"class": "Canvas", "fields": {"sortOrder": 10}})",
         rect + R"(, {"class": "Canvas", "fields": {"sortOrder": 30}})", true},
        {"the screen carries its own layer", R"({"class": "Canvas", "fields": {"sortOrder": 10}})",
         rect + R"(, {"class": "Canvas", "fields": {"overrideSorting": true, "sortOrder": 30}})", false},
        {"the screens' canvas in the screens layer", R"({"class": "Canvas", "fields": {"sortOrder": 30}})", rect,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::Validated v = e2e::validate(content_with(c.ui_canvas, c.screen).string());
        const std::string fault =
            "/Chapter1/UI/YouWin: Canvas.sortOrder: the screen draws beneath the fade /Chapter1/Fades/Fade_Bike";
        // An exit code of 0 in the unreported cases also shows that nothing else in the fixture is
        // taken for a fault.
        EXPECT_EQ(v.exit_code, c.reported ? 1 : 0) << v.text;
        EXPECT_EQ(e2e::reported_at(v.text, "scenes/Layers.json", fault), c.reported) << v.text;
        // Chapter2's fade at 90 lies above the screen in all five cases, whose highest order is
        // 30, so a check that compared across chapters would name it here.
        EXPECT_EQ(v.text.find("Chapter2"), std::string::npos) << v.text;
    }
}

}  // namespace
