// The selfies gallery behind the main menu's Selfies button, on a data
// folder filled beforehand: what it lists, paging round both ways, and files
// that are no picture or go while it is open. The caption names the picture
// on screen, so its text events follow what the player sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

namespace fs = std::filesystem;
using e2e::run_script;
using nlohmann::json;

const std::string kCard = "/Canvas/Gallery/Panel/Card";
const std::string kToMenu = "wait 3\npress /RatingDialog/Modal/Panel/Later\nwait 5.2\n";

fs::path picture(const std::string& name) { return fs::path(E2E_SCRIPTS) / "gallery_pictures" / name; }

std::vector<std::string> captions(const e2e::Run& r) {
    std::vector<std::string> out;
    for (auto& e : r.where("text", "path", kCard + "/Caption")) out.push_back(e["text"]);
    return out;
}

std::vector<std::string> gallery_lines(const e2e::Run& r) {
    std::vector<std::string> out;
    for (auto& e : r.of("log")) {
        std::string text = e["text"];
        if (text.rfind("selfies gallery: ", 0) == 0) out.push_back(text);
    }
    return out;
}

// The last "active" event of path, or null when it never changed.
json last_active(const e2e::Run& r, const std::string& path) {
    auto all = r.where("active", "path", path);
    return all.empty() ? json() : all.back()["on"];
}

TEST(Gallery, PagesRoundBothWaysPastAFileThatIsNoPictureAndOneThatWentMeanwhile) {
    const std::string dir = e2e::fresh_data_dir();
    const fs::path d(dir);
    // Four dated selfies, in the order taken: March, April, April (no
    // picture at all), May. By name the May one would come first.
    fs::copy_file(picture("sky.png"), d / "Screenshot05-03-2024-14-07-09.png");
    fs::copy_file(picture("evening.png"), d / "Screenshot01-04-2024-10-00-00.png");
    std::ofstream(d / "Screenshot20-04-2024-16-30-00.png") << "a note that only looks like a picture\n";
    fs::copy_file(picture("night.png"), d / "Screenshot02-05-2024-09-15-00.png");
    // Pictures that are no selfies of the gallery's.
    fs::copy_file(picture("sky.png"), d / "Zoo Selfie");
    fs::copy_file(picture("sky.png"), d / "screenshot-01-06-2024-12-00-00.png");  // F12
    fs::copy_file(picture("evening.png"), d / "holiday.png");

    auto r = run_script(e2e::script_file("menu_gallery.zds"), {}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string march = "5 March 2024, 14:07  \u00b7  1 of 4", april = "1 April 2024, 10:00  \u00b7  2 of 4",
                      may = "2 May 2024, 09:15  \u00b7  4 of 4";
    // Opened on the first; Previous goes round to the last and Next back;
    // Next past the broken one skips it in one step more; Next from the
    // last to the deleted first leaves May on screen, and the next Next
    // shows April.
    EXPECT_EQ(captions(r), (std::vector<std::string>{march, may, march, april, may, april}));
    auto lines = gallery_lines(r);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_NE(lines[0].find((d / "Screenshot20-04-2024-16-30-00.png").string() + " cannot be shown"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find((d / "Screenshot05-03-2024-14-07-09.png").string() + " is gone"), std::string::npos)
        << lines[1];
    // The buttons reach the gallery's own paging, each press once.
    EXPECT_EQ(r.where("trace", "what", "ScreenshotPreview.NextPicture").size(), 6u);
    EXPECT_EQ(r.where("trace", "what", "ScreenshotPreview.PreviousPicture").size(), 1u);
    EXPECT_EQ(last_active(r, kCard + "/Paging"), true);
    EXPECT_EQ(last_active(r, kCard + "/Empty"), json()) << "never shown";
    EXPECT_EQ(last_active(r, "/Canvas/Gallery/Panel"), false) << "closed at the end";
    EXPECT_FALSE(fs::exists(d / "Screenshot05-03-2024-14-07-09.png"));
}

TEST(Gallery, NoSelfiesSaysSoAndOneSelfieHasNothingToPage) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // sky.png copied under these names
        bool empty_note, picture, paging;
        std::vector<std::string> captions;
    } cases[] = {
        {"a fresh install", {}, true, false, false, {}},
        {"only pictures that are no selfies", {"Zoo Selfie", "holiday.png"}, true, false, false, {}},
        {"one selfie", {"Screenshot24-12-2025-18-30-05.png"}, false, true, false, {"24 December 2025, 18:30  \u00b7  1 of 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = e2e::fresh_data_dir();
        for (auto& name : c.files) fs::copy_file(picture("sky.png"), fs::path(dir) / name);
        auto r = run_script(kToMenu + "press @Selfies_Gallery.Gallery_Button\nframes 2\nquit\n", {}, dir);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(last_active(r, kCard + "/Empty") == true, c.empty_note);
        EXPECT_EQ(last_active(r, kCard + "/Frame") == true, c.picture);
        EXPECT_EQ(last_active(r, kCard + "/Paging") == true, c.paging);
        EXPECT_EQ(captions(r), c.captions);
        EXPECT_TRUE(gallery_lines(r).empty());
    }
}

}  // namespace
