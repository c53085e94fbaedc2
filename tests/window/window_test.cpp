// The game in a real window on a virtual X server: what the player sees at the
// main menu, and a click on Play delivered as an X pointer event.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/system/image.h"
#include "window/display.h"
#include "window/menu_layout.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using wintest::became_active;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
// The test ad card's close button at this size (the card is 860 x 520 at the
// centre, the button 72 px at its top right: engine/adnet/ad_views.cpp).
constexpr zd::ScreenRect kAdClose{1020 - 36, 150 - 36, 72, 72};

struct Rgb {
    double r = 0, g = 0, b = 0;
    double distance(const Rgb& o) const {
        return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b));
    }
};

Rgb pixel(const zd::Image& img, int x, int y) {
    const std::uint8_t* p =
        &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                   static_cast<std::size_t>(x)) *
                  4];
    return {double(p[0]), double(p[1]), double(p[2])};
}

// Mean colour of the pixels for which inside(x, y) holds, within the picture.
template <class Pred>
Rgb mean_where(const zd::Image& img, int x0, int y0, int x1, int y1, Pred inside) {
    Rgb sum;
    long n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x) {
            if (!inside(x, y)) continue;
            Rgb c = pixel(img, x, y);
            sum.r += c.r, sum.g += c.g, sum.b += c.b;
            ++n;
        }
    if (n) sum.r /= double(n), sum.g /= double(n), sum.b /= double(n);
    return sum;
}

// A headless script with each wait run as frames of a fixed delta: the story
// keeps its timing however slowly a loaded machine draws. "frames N" gets the
// headless loop's own 1/60 s each too: on a quiet machine a window's frame can
// be shorter than a physics step, and "enter, frames 2, press" would then press
// before the station's trigger has seen the child.
std::string in_fixed_frames(const std::string& text, double step = 0.2) {
    std::string script;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("wait ", 0) == 0)
            line = "dt " + std::to_string(step) + "x" +
                   std::to_string(long(std::ceil(std::stod(line.substr(5)) / step - 1e-9)));
        else if (line.rfind("frames ", 0) == 0)
            line = "dt " + std::to_string(1.0 / 60) + "x" + line.substr(7);
        script += line + "\n";
    }
    return script;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = std::make_unique<wintest::VirtualDisplay>(kWidth, kHeight);
        if (!display_->running()) GTEST_SKIP() << "no virtual X server: " << display_->error();
        layout_ = wintest::menu_layout(kWidth, kHeight);
        ASSERT_TRUE(layout_.error.empty()) << layout_.error;
        dir_ = wintest::fresh_dir("window");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, ec);
    }

    std::unique_ptr<wintest::Process> start_game(std::vector<std::string> extra) {
        std::vector<std::string> argv = {ZOODAY_BIN, "--data-dir", dir_ + "/data", "--events",
                                         events()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return std::make_unique<wintest::Process>(argv, display_->name(),
                                                  fs::path(dir_) / "stderr.txt");
    }
    std::string events() const { return dir_ + "/events.jsonl"; }
    std::string stderr_text() const { return wintest::read_text(fs::path(dir_) / "stderr.txt"); }

    // xdotool on our display; true when it ran cleanly.
    bool xdotool(std::vector<std::string> args, std::string* out = nullptr) {
        return wintest::xdotool(display_->name(), std::move(args), out);
    }
    std::string game_window() { return wintest::game_window(display_->name()); }
    bool click(const std::string& window, const zd::ScreenRect& r) {
        return wintest::click(display_->name(), window, r.centre().x, r.centre().y);
    }

    std::unique_ptr<wintest::VirtualDisplay> display_;
    wintest::MenuLayout layout_;
    std::string dir_;
};

TEST_F(WindowTest, MainMenuScreenshotShowsThePlayButton) {
    // Script presses dismiss the start-up rating dialog; the picture is taken
    // once the menu has settled.
    std::string script = dir_ + "/menu.zds";
    std::ofstream(script) << "wait 8.6\npress /RatingDialog/Modal/Panel/Later\n";
    std::string shot = dir_ + "/menu.png";
    auto game =
        start_game({"--script", script, "--screenshot-at", "10", shot, "--max-time", "10.5"});
    ASSERT_TRUE(game->started());
    ASSERT_EQ(game->wait(90s), 0) << stderr_text();

    zd::Image img;
    std::string error;
    ASSERT_TRUE(zd::load_image_file(shot, img, &error)) << error << "\n" << stderr_text();
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);

    // Not blank: a lit scene and a menu on top give many colours and contrast.
    std::array<bool, 4096> seen{};
    double lo = 255, hi = 0;
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x < img.width; x += 2) {
            Rgb c = pixel(img, x, y);
            seen[(int(c.r) >> 4) << 8 | (int(c.g) >> 4) << 4 | (int(c.b) >> 4)] = true;
            double lum = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            lo = std::min(lo, lum), hi = std::max(hi, lum);
        }
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 40)
        << "too few colours: the frame looks blank";
    EXPECT_GT(hi - lo, 120) << "too little contrast: the frame looks blank";

    // The button stands out from what lies around it.
    const zd::ScreenRect& p = layout_.play;
    ASSERT_GT(p.w, 40);
    ASSERT_GT(p.h, 20);
    int x0 = int(p.x), y0 = int(p.y), x1 = int(p.x + p.w), y1 = int(p.y + p.h);
    const int band = 12;
    Rgb inside =
        mean_where(img, x0 + band, y0 + band, x1 - band, y1 - band, [](int, int) { return true; });
    Rgb around = mean_where(
        img, x0 - 2 * band, y0 - 2 * band, x1 + 2 * band, y1 + 2 * band, [&](int x, int y) {
            return x < x0 - band || x >= x1 + band || y < y0 - band || y >= y1 + band;
        });
    EXPECT_GT(inside.distance(around), 40)
        << "Play (" << inside.r << "," << inside.g << "," << inside.b << ") vs around (" << around.r
        << "," << around.g << "," << around.b << ")";

    // Its label is drawn: a good share of the inside is far from the button's fill.
    Rgb fill = pixel(img, x0 + band, int(p.y + p.h / 2));
    long label = 0, total = 0;
    for (int y = y0 + band; y < y1 - band; ++y)
        for (int x = x0 + band; x < x1 - band; ++x, ++total)
            if (pixel(img, x, y).distance(fill) > 100) ++label;
    EXPECT_GT(double(label) / double(total), 0.02) << "no label on the Play button";
}

// A selfie of four coloured quarters, twice as wide as high, in the menu's
// gallery: drawn the right way up and round, at its own proportions inside
// the frame (the frame's own colour above and below it).
TEST_F(WindowTest, TheGalleryDrawsTheSelfieTheRightWayRoundAtItsOwnProportions) {
    std::string error;
    auto rects = wintest::scene_rects("Main_Menu", {"/Canvas/Gallery/Panel/Card/Frame/Picture"}, kWidth, kHeight, error);
    ASSERT_EQ(rects.size(), 1u) << error;
    const zd::ScreenRect frame = rects[0];
    ASSERT_LT(frame.w / frame.h, 2.0f) << "the frame must be less wide than the picture for this test";
    zd::Image selfie;
    selfie.width = 64, selfie.height = 32;
    const Rgb quarters[2][2] = {{{230, 40, 40}, {40, 80, 230}}, {{40, 200, 60}, {240, 220, 40}}};
    for (int y = 0; y < selfie.height; ++y)
        for (int x = 0; x < selfie.width; ++x) {
            const Rgb& c = quarters[y * 2 / selfie.height][x * 2 / selfie.width];
            for (double v : {c.r, c.g, c.b}) selfie.rgba.push_back(std::uint8_t(v));
            selfie.rgba.push_back(255);
        }
    fs::create_directories(dir_ + "/data");
    ASSERT_TRUE(zd::write_png(dir_ + "/data/Screenshot05-03-2024-14-07-09.png", selfie, &error)) << error;

    std::string script = dir_ + "/gallery.zds";
    std::ofstream(script) << "wait 8.6\npress /RatingDialog/Modal/Panel/Later\nwait 0.3\npress /Canvas/MainPanel/Selfies\n";
    std::string shot = dir_ + "/gallery.png";
    auto game = start_game({"--script", script, "--screenshot-at", "10", shot, "--max-time", "10.5"});
    ASSERT_TRUE(game->started());
    ASSERT_EQ(game->wait(90s), 0) << stderr_text();
    zd::Image img;
    ASSERT_TRUE(zd::load_image_file(shot, img, &error)) << error << "\n" << stderr_text();
    ASSERT_EQ(img.width, kWidth);

    // Drawn full width, its height half that, centred.
    const float h = frame.w / 2, top = frame.y + (frame.h - h) / 2;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            int x = int(frame.x + frame.w * (0.25f + 0.5f * float(col)));
            int y = int(top + h * (0.25f + 0.5f * float(row)));
            Rgb got = pixel(img, x, y);
            EXPECT_LT(got.distance(quarters[row][col]), 40)
                << "quarter " << row << "," << col << " at " << x << "," << y << ": " << got.r << "," << got.g << ","
                << got.b;
        }
    const Rgb above = pixel(img, int(frame.x + frame.w / 2), int(frame.y + (top - frame.y) / 2));
    const Rgb below = pixel(img, int(frame.x + frame.w / 2), int(top + h + (top - frame.y) / 2));
    for (const Rgb* band : {&above, &below})
        for (const auto& row : quarters)
            for (const Rgb& q : row)
                EXPECT_GT(band->distance(q), 80) << "the picture is stretched over the whole frame";
}

// The selfie's button over a plain blue backdrop (selfie_content): on screen
// before the press, and nowhere in the dated picture the press writes.
TEST_F(WindowTest, TheSelfieLeavesItsOwnButtonOutOfThePicture) {
    const std::string content = std::string(E2E_SCRIPTS) + "/selfie_content";
    std::string error;
    auto rects = wintest::scene_rects("Selfie", {"/Selfie_HUD/Selfie_Button"}, kWidth, kHeight, error, content);
    ASSERT_EQ(rects.size(), 1u) << error;
    const zd::ScreenRect button = rects[0];
    ASSERT_GT(button.w, 40);
    const Rgb blue{0x20, 0x40, 0xc0}, orange{0xff, 0x8c, 0x1a};

    std::string script = dir_ + "/selfie.zds";
    std::ofstream(script) << "wait 1\nclock 2024-03-05 14:07:09\npress /Selfie_HUD/Selfie_Button\nwait 1.5\n";
    std::string before = dir_ + "/before.png";
    auto game = start_game({"--content-dir", content, "--scene", "Selfie", "--script", script, "--screenshot-at",
                            "0.8", before, "--max-time", "2.8"});
    ASSERT_TRUE(game->started());
    ASSERT_EQ(game->wait(90s), 0) << stderr_text();

    // The button's disc, near its rim (the camera icon sits in the middle).
    const int x = int(button.x + button.w * 0.5f), y = int(button.y + button.h * 0.12f);
    zd::Image shown, selfie;
    ASSERT_TRUE(zd::load_image_file(before, shown, &error)) << error << "\n" << stderr_text();
    ASSERT_TRUE(zd::load_image_file(dir_ + "/data/Screenshot05-03-2024-14-07-09.png", selfie, &error))
        << error << "\n" << stderr_text();
    ASSERT_EQ(selfie.width, kWidth);
    ASSERT_EQ(selfie.height, kHeight);
    Rgb on_screen = pixel(shown, x, y), in_selfie = pixel(selfie, x, y);
    EXPECT_LT(on_screen.distance(orange), 40) << "the button is not on screen before the press: " << on_screen.r
                                              << "," << on_screen.g << "," << on_screen.b;
    EXPECT_LT(in_selfie.distance(blue), 40) << "the button is in the selfie: " << in_selfie.r << "," << in_selfie.g
                                            << "," << in_selfie.b;
    EXPECT_LT(pixel(selfie, kWidth / 4, kHeight / 2).distance(blue), 40) << "the selfie is not of the frame";
    EXPECT_TRUE(fs::exists(dir_ + "/data/Zoo Selfie"));
}

TEST_F(WindowTest, ClickingPlayWithThePointerOpensTheModeSelection) {
    auto game = start_game({"--max-time", "60"});
    ASSERT_TRUE(game->started());
    ASSERT_TRUE(wintest::wait_for_event(events(), *game, 40s, wintest::scene_loaded("Main_Menu")))
        << stderr_text();
    ASSERT_TRUE(
        wintest::wait_for_event(events(), *game, 10s, became_active("/RatingDialog/Modal")));
    std::string win = game_window();
    ASSERT_FALSE(win.empty()) << "the game's window is not on the display";

    // The rating dialog covers the menu at start: "Later" first, as a player would.
    ASSERT_TRUE(click(win, layout_.later));
    ASSERT_TRUE(
        wintest::wait_for_event(events(), *game, 10s, became_active("/RatingDialog/Modal", false)))
        << "the click on Later did not close the rating dialog";
    ASSERT_TRUE(click(win, layout_.play));
    ASSERT_TRUE(wintest::wait_for_event(events(), *game, 10s, became_active("/Canvas/Loading")))
        << "the click on Play did not start the menu's loading bar";
    // Play's interstitial covers the menu, which waits under it: its close
    // button comes after 3 s.
    ASSERT_TRUE(wintest::wait_for_event(events(), *game, 10s, [](const nlohmann::json& e) {
        return e.value("ev", "") == "adnet" && e.value("call", "") == "show" && e.value("result", "") == "opened";
    }));
    std::this_thread::sleep_for(3500ms);
    ASSERT_TRUE(click(win, kAdClose));
    EXPECT_TRUE(
        wintest::wait_for_event(events(), *game, 20s, became_active("/Canvas/ModeSelection")))
        << "no mode selection after the loading bar";

    // F12 writes a screenshot into the data folder.
    ASSERT_TRUE(xdotool({"key", "--window", win, "F12"}));
    bool written = false;
    for (int i = 0; i < 50 && !written; ++i) {
        std::this_thread::sleep_for(100ms);
        for (auto& f : fs::directory_iterator(dir_ + "/data"))
            if (f.path().filename().string().starts_with("screenshot-") &&
                f.path().extension() == ".png")
                written = true;
    }
    EXPECT_TRUE(written) << "F12 wrote no screenshot into the data folder";

    game->terminate();
    EXPECT_EQ(game->wait(10s), 0) << stderr_text();
}


// Chapter one played by script to its win screen: the card is drawn over the
// bike's fade, which stays dark behind it once play freezes.
TEST_F(WindowTest, ChapterOnesWinScreenShowsItsCardOverTheFade) {
    std::string error;
    auto rects = wintest::scene_rects("Main_Gameplay", {"/Chapter1/UI/YouWin/Card", "/Chapter1/UI/YouWin/Ribbon"},
                                      kWidth, kHeight, error);
    ASSERT_EQ(rects.size(), 2u) << error;
    std::string script;
    for (const char* piece : {"start", "boy", "mom", "inform", "clothes", "breakfast", "bike"})
        script += in_fixed_frames(wintest::read_text(std::string(E2E_SCRIPTS) + "/ch1_" + piece + ".zds"));
    // The press after the picture proves the win screen took presses then.
    script += "key F12\nframes 2\npress @Ui_Manager.Chap1_Next_Button\nframes 2\nquit\n";
    std::ofstream(dir_ + "/chapter1.zds") << script;
    auto game = start_game({"--scene", "Main_Gameplay", "--script", dir_ + "/chapter1.zds"});
    ASSERT_TRUE(game->started());
    ASSERT_EQ(game->wait(240s), 0) << stderr_text();
    fs::path shot;
    for (auto& f : fs::directory_iterator(dir_ + "/data"))
        if (f.path().filename().string().starts_with("screenshot-")) shot = f.path();
    zd::Image img;
    ASSERT_TRUE(zd::load_image_file(shot.string(), img, &error)) << error << "\n" << stderr_text();
    ASSERT_EQ(img.width, kWidth);

    // The card: light, and more than one flat colour (its message, star and buttons).
    const zd::ScreenRect& card = rects[0];
    const int inset = 30;  // clear of the rounded corners
    int x0 = int(card.x) + inset, y0 = int(card.y) + inset, x1 = int(card.x + card.w) - inset,
        y1 = int(card.y + card.h) - inset;
    Rgb fill = mean_where(img, x0, y0, x1, y1, [](int, int) { return true; });
    EXPECT_GT(0.3 * fill.r + 0.59 * fill.g + 0.11 * fill.b, 120)
        << "the card is dark: something is drawn over it (" << fill.r << "," << fill.g << "," << fill.b << ")";
    std::array<bool, 4096> seen{};
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            Rgb c = pixel(img, x, y);
            seen[(int(c.r) >> 4) << 8 | (int(c.g) >> 4) << 4 | (int(c.b) >> 4)] = true;
        }
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 8) << "the card is one flat colour";

    // The title: text far from the ribbon's own colour over a good share of it.
    const zd::ScreenRect& ribbon = rects[1];
    int rx0 = int(ribbon.x) + 60, rx1 = int(ribbon.x + ribbon.w) - 60, ry0 = int(ribbon.y) + 12,
        ry1 = int(ribbon.y + ribbon.h) - 12;
    Rgb band = pixel(img, int(ribbon.x) + 50, int(ribbon.y + ribbon.h / 2));
    EXPECT_GT(band.distance({}), 60) << "the ribbon is black";
    long text = 0, total = 0;
    for (int y = ry0; y < ry1; ++y)
        for (int x = rx0; x < rx1; ++x, ++total)
            if (pixel(img, x, y).distance(band) > 100) ++text;
    EXPECT_GT(double(text) / double(total), 0.03) << "no title on the win card";
}


// Chapter two's ride paused and resumed in the window: Resume's ad card
// covers the game, and the countdown stands until the card is closed (after
// its 3 s), then runs on from where it stood.
TEST_F(WindowTest, TheRideCountdownStandsUnderTheAdCardUntilItIsClosed) {
    const std::string clock = "/Chapter2/Ride/Ride_HUD/Clock/Countdown";
    std::ofstream(dir_ + "/ride.zds") << in_fixed_frames(
        "store Level 2\nstore Player 1\nwait 3\npress /RatingDialog/Modal/Panel/Later\nwait 5.2\n"
        "press @Main_Menu.Play_Button\nwait 4\nad close\nwait 8\npress @Main_Menu.Chapter_Button\n"
        "press @Main_Menu.Next_Button\nframes 2\npress @Main_Menu.Chap2\nwait 4\nad close\nwait 16\n"
        "press @Ui_Manager.pause_Button\nwait 1\npress @Ui_Manager.Resume_Button\nwait 5\nad close\n"
        "wait 4\nquit\n",
        0.3);
    auto game = start_game({"--script", dir_ + "/ride.zds", "--watch", clock + "#Timer.time"});
    ASSERT_TRUE(game->started());
    ASSERT_EQ(game->wait(120s), 0) << stderr_text();
    auto events = wintest::read_events(this->events());
    nlohmann::json resume, closed;
    for (auto& e : events) {
        if (e.value("ev", "") == "trace" && e.value("what", "") == "Ui_Manager.Resume_Button") resume = e;
        if (!resume.is_null() && closed.is_null() && e.value("ev", "") == "adnet" && e.value("call", "") == "close")
            closed = e;
    }
    ASSERT_FALSE(resume.is_null());
    ASSERT_FALSE(closed.is_null()) << "the card was not closed";
    EXPECT_GE(closed["t"].get<double>() - resume["t"].get<double>(), 3.0) << "closed before its close button came";
    int under = 0, after = 0;
    for (auto& e : events) {
        if (e.value("ev", "") != "watch" || e.value("path", "") != clock) continue;
        const long f = e["frame"].get<long>();
        under += f > resume["frame"].get<long>() + 1 && f <= closed["frame"].get<long>();
        after += f > closed["frame"].get<long>() + 1;
    }
    EXPECT_EQ(under, 0) << "the countdown ran under the ad card";
    EXPECT_GT(after, 5) << "the countdown did not go on after the card closed";
}

// The story bot plays in the window at real speed when there is a display,
// and takes every screenshot it is asked for.
TEST_F(WindowTest, AutoplayPlaysInTheWindowAndTakesEveryScreenshot) {
    std::vector<std::string> argv = {ZOODAY_BIN, "autoplay", "--data-dir", dir_ + "/data", "--events", events(),
                                     "--max-time", "120"};
    for (const char* at : {"6", "3"}) argv.insert(argv.end(), {"--screenshot-at", at, dir_ + "/at" + at + ".png"});
    wintest::Process game(argv, display_->name(), fs::path(dir_) / "stderr.txt");
    ASSERT_TRUE(game.started());
    // It plays: past the rating dialog to Play on the menu, some 8 s in.
    EXPECT_TRUE(wintest::wait_for_event(events(), game, 90s, [](const nlohmann::json& e) {
        return e.value("ev", "") == "trace" && e.value("what", "") == "Main_Menu.Play_Button";
    })) << "the bot pressed no Play in the window\n" << stderr_text();
    game.terminate();
    EXPECT_EQ(game.wait(10s), 0) << stderr_text();
    for (const char* at : {"3", "6"}) {
        zd::Image img;
        std::string error;
        EXPECT_TRUE(zd::load_image_file(dir_ + "/at" + at + ".png", img, &error)) << at << ": " << error;
        EXPECT_EQ(img.width, kWidth) << at;
    }
}

}  // namespace
