// Three screens in a real window compared with stored pictures of them: the
// main menu, a station's prompt with its subtitle, and the task-complete
// card. The scripts run in frames of a fixed length, so the UI stands the
// same in each run; what may differ is the driver's rounding and, behind the
// UI, the scene. The pictures are compared at half size, tile by tile,
// within a tolerance.
//
// A change to these screens' look renews the references: run this test with
// ZD_UPDATE_REFERENCES=1, which writes the pictures taken over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/system/image.h"
#include "window/display.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
// Mean absolute difference per channel (0..255) over the whole picture, and
// over the worst 20 x 20 tile of the half-size picture (40 x 40 pixels of
// the window): a missing word or a moved button shows in its tile.
constexpr double kWholeTolerance = 2.0;
constexpr double kTileTolerance = 14.0;
constexpr int kTile = 20;

zd::Image half_size(const zd::Image& img) {
    zd::Image out;
    out.width = img.width / 2;
    out.height = img.height / 2;
    out.rgba.resize(static_cast<std::size_t>(out.width * out.height * 4));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += img.rgba[(static_cast<std::size_t>(2 * y + dy) *
                                             static_cast<std::size_t>(img.width) +
                                         static_cast<std::size_t>(2 * x + dx)) *
                                            4 +
                                        static_cast<std::size_t>(c)];
                out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                          static_cast<std::size_t>(x)) *
                             4 +
                         static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return out;
}

struct Difference {
    double whole = 0, worst_tile = 0;
    int tile_x = 0, tile_y = 0;
};

// A part of the window, in its pixels. Where the UI is opaque its pixels are
// compared; where it is light text over a see-through panel only which pixels
// are light (the scene behind the panel may change its shade, not that).
struct Region {
    int x0, y0, x1, y1;
    bool text_only = false;
};

double light(const std::uint8_t* p) {
    return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2] > 180 ? 255 : 0;
}

// Over the pixels of the half-size pictures inside regions (all of them when none).
Difference compare(const zd::Image& a, const zd::Image& b, const std::vector<Region>& regions) {
    // nullptr: not compared.
    const Region whole{0, 0, 2 * a.width, 2 * a.height};
    auto region_at = [&](int x, int y) -> const Region* {
        if (regions.empty()) return &whole;
        for (const Region& r : regions)
            if (2 * x >= r.x0 && 2 * x < r.x1 && 2 * y >= r.y0 && 2 * y < r.y1) return &r;
        return nullptr;
    };
    Difference d;
    const int tx = (a.width + kTile - 1) / kTile, ty = (a.height + kTile - 1) / kTile;
    std::vector<double> tiles(static_cast<std::size_t>(tx * ty), 0);
    std::vector<int> counts(tiles.size(), 0);
    double sum = 0;
    long n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Region* r = region_at(x, y);
            if (!r) continue;
            ++n;
            std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                             static_cast<std::size_t>(x)) *
                            4;
            double px = 0;
            if (r->text_only) {
                px = std::abs(light(&a.rgba[i]) - light(&b.rgba[i]));
            } else {
                for (int c = 0; c < 3; ++c) px += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
                px /= 3;
            }
            sum += px;
            std::size_t t = static_cast<std::size_t>((y / kTile) * tx + x / kTile);
            tiles[t] += px;
            ++counts[t];
        }
    d.whole = sum / double(std::max(n, 1L));
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        double m = tiles[t] / std::max(counts[t], 1);
        if (m > d.worst_tile) {
            d.worst_tile = m;
            d.tile_x = int(t % static_cast<std::size_t>(tx)) * kTile * 2;
            d.tile_y = int(t / static_cast<std::size_t>(tx)) * kTile * 2;
        }
    }
    return d;
}

class ReferencePictures : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = std::make_unique<wintest::VirtualDisplay>(kWidth, kHeight);
        if (!display_->running()) GTEST_SKIP() << "no virtual X server: " << display_->error();
        dir_ = wintest::fresh_dir("reference");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, ec);
    }

    // Runs script and answers its F12 pictures in order.
    std::vector<zd::Image> shoot(const std::string& script, std::vector<std::string> extra) {
        std::string file = dir_ + "/script.zds";
        std::ofstream(file) << script;
        std::vector<std::string> argv = {ZOODAY_BIN, "--data-dir", dir_ + "/data", "--script",
                                         file};
        argv.insert(argv.end(), extra.begin(), extra.end());
        wintest::Process game(argv, display_->name(), fs::path(dir_) / "stderr.txt");
        EXPECT_TRUE(game.started());
        EXPECT_EQ(game.wait(120s), 0) << wintest::read_text(fs::path(dir_) / "stderr.txt");
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir_ + "/data"))
            if (e.path().filename().string().rfind("screenshot-", 0) == 0)
                files.push_back(e.path());
        std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
            return fs::last_write_time(a) < fs::last_write_time(b);
        });
        std::vector<zd::Image> out;
        for (const fs::path& f : files) {
            zd::Image img;
            std::string error;
            EXPECT_TRUE(zd::load_image_file(f, img, &error)) << error;
            out.push_back(img);
            fs::remove(f);
        }
        return out;
    }

    // The picture against its reference, over regions of it (all of it when
    // none): the scene behind the UI may move between runs (its animations
    // are not all on the frame clock), so a screen over gameplay is compared
    // where its UI is.
    void expect_like_reference(const zd::Image& shot, const std::string& name,
                               const std::vector<Region>& regions = {}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(shot.width, kWidth);
        ASSERT_EQ(shot.height, kHeight);
        zd::Image half = half_size(shot);
        fs::path ref = fs::path(REFERENCE_DIR) / (name + ".png");
        if (const char* u = std::getenv("ZD_UPDATE_REFERENCES"); u && *u == '1') {
            std::string error;
            ASSERT_TRUE(zd::write_png(ref, half, &error)) << error;
            return;
        }
        zd::Image want;
        std::string error;
        ASSERT_TRUE(zd::load_image_file(ref, want, &error)) << error;
        ASSERT_EQ(want.width, half.width);
        ASSERT_EQ(want.height, half.height);
        Difference d = compare(half, want, regions);
        std::cout << name << ": mean difference " << d.whole << ", worst tile " << d.worst_tile
                  << "\n";
        bool ok = d.whole <= kWholeTolerance && d.worst_tile <= kTileTolerance;
        if (!ok) zd::write_png(fs::path(dir_) / (name + ".png"), shot, &error);
        EXPECT_LE(d.whole, kWholeTolerance)
            << "the whole picture; taken: " << dir_ << "/" << name << ".png";
        EXPECT_LE(d.worst_tile, kTileTolerance)
            << "the 40 x 40 pixels at " << d.tile_x << "," << d.tile_y << "; taken: " << dir_ << "/"
            << name << ".png";
    }

    std::unique_ptr<wintest::VirtualDisplay> display_;
    std::string dir_;
};

TEST_F(ReferencePictures, MainMenu) {
    auto shots = shoot(
        "dt 0.2x43\npress /RatingDialog/Modal/Panel/Later\ndt 0.5x3\nkey F12\nframes 1\nquit\n",
        {});
    ASSERT_EQ(shots.size(), 1u);
    // Inside Play, the row of three buttons and Privacy (their round ends
    // show the scene).
    expect_like_reference(shots[0], "main_menu",
                          {{480, 275, 800, 365},
                           {170, 440, 410, 510},
                           {520, 440, 760, 510},
                           {870, 440, 1110, 510},
                           {520, 572, 760, 628}});
}

// Chapter one's first station: the prompt with mom's subtitle, then the
// task-complete card that ends the chapter's first task.
TEST_F(ReferencePictures, StationPromptWithSubtitleAndTaskComplete) {
    auto shots = shoot(
        "store Level 1\n"
        "dt 0.2x80\n"
        "press @Target.Select_Button\n"
        "dt 0.2x95\n"
        "enter #Mom_Subtitles\n"
        "dt 0.2x8\n"
        "press @Mom_Subtitles.Interact_Function\n"
        "dt 0.2x25\n"
        "key F12\n"
        "dt 0.2x113\n"
        "key F12\n"
        "press @Ui_Manager.ContinueGame\n"
        "frames 1\n"
        "quit\n",
        {"--scene", "Main_Gameplay"});
    ASSERT_EQ(shots.size(), 2u);
    // The subtitle bar, and the card with its title and button.
    expect_like_reference(shots[0], "station_subtitle", {{170, 580, 1110, 672, true}});
    expect_like_reference(shots[1], "task_complete", {{400, 110, 880, 180}, {300, 200, 980, 580}});
}

}  // namespace
