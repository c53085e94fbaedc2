/*
 * Checks the clock functions and the System service: writing captures, keeping the screen awake
 * and running clean-up hooks. The fixture gives System a data folder inside a scratch folder and
 * turns on trace capture, so that written pictures can be counted as file events. Tests replace
 * sys.clock and sys.grab_frame to get a known time and known pixels. A requested capture is taken
 * inside world.frame, after rendering and before sequences waiting for the end of the frame go on.
 */
#include "engine/system/system.h"

#include <gtest/gtest.h>

#include "engine/core/screen.h"
#include "system_fixture.h"

namespace zd {
namespace {

using test::LogCapture;
using test::TempDir;

// Each channel follows its own formula, alpha included, so a swapped channel or a lost alpha
// changes the bytes. At x = 4, y = 2 the pixel is 160, 120, 6, 251.
Image pattern(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.rgba.insert(img.rgba.end(), {std::uint8_t(x * 40), std::uint8_t(y * 60),
                                             std::uint8_t(x ^ y), std::uint8_t(255 - x)});
    return img;
}

TEST(Clock, FormatsTheTokensAndCopiesTheRest) {
    LocalTime t{2024, 3, 5, 14, 7, 9};
    EXPECT_EQ(format_time(t, kFileTimeFormat), "05-03-2024-14-07-09");
    // Case tells the tokens apart: MM is the month and mm the minute. Characters that belong to no
    // token, such as the slash and the final mark, are copied as they are.
    EXPECT_EQ(format_time(t, "yyyy/MM/dd HH:mm:ss!"), "2024/03/05 14:07:09!");
    // The year is padded to four digits, so 987 becomes 0987.
    EXPECT_EQ(format_time({987, 12, 31, 0, 0, 0}, "yyyy-dd"), "0987-31");
    LocalTime now = local_time_now();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
}

TEST(Clock, ReadsBackWhatItWroteAndNothingElse) {
    LocalTime t{2024, 3, 5, 14, 7, 9};
    auto back = parse_time(format_time(t, kFileTimeFormat), kFileTimeFormat);
    ASSERT_TRUE(back);
    // The time is compared in another layout than the one it was parsed from, so a day and month
    // swapped in parsing would not cancel out.
    EXPECT_EQ(format_time(*back, "yyyy/MM/dd HH:mm:ss"), "2024/03/05 14:07:09");
    // The entry +5 has the right length and many number parsers would take the sign, but here a
    // field has to consist of digits.
    for (const char* bad : {"05-03-2024-14-07-0",     // a digit short
                            "05-03-2024-14-07-091",   // one too many
                            "05-03-2024-14-07-0x",    // not a digit
                            "05_03-2024-14-07-09",    // another separator
                            "05-13-2024-14-07-09",    // month 13
                            "00-03-2024-14-07-09",    // day 0
                            "05-03-2024-24-07-09",    // hour 24
                            "05-03-2024-14-60-09",    // minute 60
                            "+5-03-2024-14-07-09", ""}) {
        EXPECT_FALSE(parse_time(bad, kFileTimeFormat)) << bad;
    }
}

// A test sets the clock and lets it run on: the calendar rolls over days,
// months, leap days and years; a day its month does not have is no day.
TEST(Clock, RunsOnFromASetTime) {
    constexpr std::string_view kSet = "yyyy-MM-dd HH:mm:ss";
    struct Case {
        const char* from;
        long long seconds;
        const char* to;
    };
    // The cases cross the end of February in leap and common years, go backwards with -1, and step
    // over New Year. 365 days after 5 March 2024 is again 5 March, because that year's 29 February
    // has already passed.
    for (const Case& c : {Case{"2024-03-05 14:07:09", 1, "05-03-2024-14-07-10"},
                          Case{"2024-02-28 23:59:59", 1, "29-02-2024-00-00-00"},
                          Case{"2023-02-28 23:59:59", 1, "01-03-2023-00-00-00"},
                          Case{"2024-12-31 23:59:30", 45, "01-01-2025-00-00-15"},
                          Case{"2000-03-01 00:00:00", -1, "29-02-2000-23-59-59"},
                          Case{"2024-03-05 14:07:09", 86400LL * 365, "05-03-2025-14-07-09"}}) {
        SCOPED_TRACE(c.from);
        auto from = parse_time(c.from, kSet);
        ASSERT_TRUE(from.has_value());
        EXPECT_EQ(format_time(add_seconds(*from, c.seconds), kFileTimeFormat), c.to);
    }
    // 2000 is a leap year because it divides by 400; 1900, in the list below, divides by 100 but
    // not by 400 and is not.
    for (const char* day : {"2024-02-29 10:00:00", "2000-02-29 10:00:00", "2024-12-31 10:00:00"})
        EXPECT_TRUE(is_calendar_day(*parse_time(day, kSet))) << day;
    // parse_time has to accept these texts, since its result is dereferenced unchecked. It refuses
    // month 13 or day 0, but whether the month has that day is left to is_calendar_day.
    for (const char* day : {"2024-02-30 10:00:00", "2023-02-29 10:00:00", "1900-02-29 10:00:00", "2024-04-31 10:00:00"})
        EXPECT_FALSE(is_calendar_day(*parse_time(day, kSet))) << day;
}

class SystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.trace().set_capture(true);
        sys.data_dir = dir.path / "data";  // made on first write
    }
    // Members are destroyed in reverse order, so the world and its System are gone before dir
    // removes the folder. sys refers into world and must come after it.
    TempDir dir;
    World world;
    System& sys = world.add_service<System>(world);
};

TEST_F(SystemTest, DatedCaptureDecodesToTheSamePixels) {
    sys.clock = [] { return LocalTime{2024, 3, 5, 14, 7, 9}; };
    sys.grab_frame = [](Image& out) {
        out = pattern(5, 3);
        return true;
    };
    // file_timestamp takes its time from sys.clock, so the fixed clock makes the whole file name
    // predictable.
    std::string name = "Screenshot" + sys.file_timestamp() + ".png";
    ASSERT_TRUE(sys.capture_screen(name));
    auto path = sys.data_dir / "Screenshot05-03-2024-14-07-09.png";
    auto ev = world.trace().of_kind("file");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]["path"], path.string());

    Image back;
    std::string error;
    ASSERT_TRUE(load_image_file(path, back, &error)) << error;
    Image expected = pattern(5, 3);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.rgba, expected.rgba);
    // No partial file may stay beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
}

TEST_F(SystemTest, CaptureWithoutARendererIsAScreenSizedPicture) {
    auto& screen = world.add_service<Screen>();
    screen.width = 64;
    screen.height = 36;
    // grab_frame is not set here, so the picture takes its size from the Screen service. The name
    // has no extension, and the file still loads.
    ASSERT_TRUE(sys.capture_screen("Zoo Selfie"));
    ASSERT_TRUE(sys.capture_screen("Zoo Selfie"));  // overwritten in place
    Image back;
    ASSERT_TRUE(load_image_file(sys.data_dir / "Zoo Selfie", back));
    EXPECT_EQ(back.width, 64);
    EXPECT_EQ(back.height, 36);
    EXPECT_EQ(world.trace().of_kind("file").size(), 2u);
}

TEST_F(SystemTest, RequestedCaptureIsTakenOnceTheFrameIsDrawn) {
    int drawn = 0, grabbed_at = -1;
    struct Painter : Service {
        int* drawn;
        explicit Painter(int* d) : drawn(d) {}
        void render(World&) override { ++*drawn; }
    };
    world.add_service<Painter>(&drawn);
    sys.grab_frame = [&](Image& out) {
        grabbed_at = drawn;
        out.width = out.height = 2;
        out.rgba.assign(16, 9);
        return true;
    };
    // The request writes nothing by itself; the file appears during the next world.frame.
    sys.request_capture("Zoo Selfie");
    EXPECT_FALSE(std::filesystem::exists(sys.data_dir / "Zoo Selfie"));
    world.frame(0.02f);
    // The grab saw drawn at 1, so the Painter had already rendered in that frame, although it was
    // added after System.
    EXPECT_EQ(grabbed_at, 1);
    EXPECT_TRUE(std::filesystem::exists(sys.data_dir / "Zoo Selfie"));
    world.frame(0.02f);
    EXPECT_EQ(world.trace().of_kind("file").size(), 1u);  // once per request
}

// A sequence asks for a capture, waits for the end of the frame and then
// changes the screen (the selfie's flash): the picture is the frame before.
TEST_F(SystemTest, RequestedCaptureComesBeforeEndOfFrameWaitsGoOn) {
    struct Shooter : Component {
        bool flash = false;
        Sequence shoot() {
            world().service<System>()->request_capture("shot.png");
            co_await end_of_frame();
            flash = true;
        }
    };
    Object* o = world.create_object("Shooter");
    auto* shooter = o->add_component<Shooter>();
    std::vector<bool> seen;
    sys.grab_frame = [&](Image& out) {
        seen.push_back(shooter->flash);
        out.width = out.height = 1;
        out.rgba.assign(4, 255);
        return true;
    };
    world.frame(0.02f);
    // The sequence starts between two frames, so its request and its wait for the end of the frame
    // are both settled by the next world.frame.
    shooter->start_sequence(shooter->shoot());
    world.frame(0.02f);
    // One entry means one grab, and false means it came before the sequence went on; the next
    // check shows that the sequence did go on within the same frame.
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_TRUE(shooter->flash);
}

TEST_F(SystemTest, CaptureRefusesNamesThatLeaveTheFolder) {
    // A capture name must be a plain file name. The backslash is refused as well, although Linux
    // allows it in names.
    for (const char* name :
         {"", ".", "..", "../escape.png", "sub/dir.png", "/tmp/abs.png", "back\\slash.png"}) {
        LogCapture log;
        std::string error;
        EXPECT_FALSE(sys.capture_screen(name, &error)) << name;
        EXPECT_EQ(log.count("capture not written"), 1) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path / "escape.png"));
    EXPECT_TRUE(world.trace().of_kind("file").empty());

    // Without a data folder there is nowhere to write, so even a good name fails. The folder is
    // set again so that the next refusal comes from the picture alone.
    sys.data_dir.clear();
    EXPECT_FALSE(sys.capture_screen("x.png"));
    sys.data_dir = dir.path / "data";
    // 4 x 4 pixels need 64 bytes; after pop_back there are 63.
    Image bad = pattern(4, 4);
    bad.rgba.pop_back();  // pixels do not match the size
    LogCapture log;
    EXPECT_FALSE(sys.write_capture("bad.png", bad));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(sys.data_dir / "bad.png"));
}

TEST_F(SystemTest, KeepAwakeReachesTheScreen) {
    sys.set_keep_awake(true);  // no screen yet: nothing to do, no crash
    // The Screen is added after System, so this shows that System finds it when the call is made.
    auto& screen = world.add_service<Screen>();
    sys.set_keep_awake(true);
    EXPECT_TRUE(screen.keep_awake);
    sys.set_keep_awake(false);
    EXPECT_FALSE(screen.keep_awake);
}

TEST_F(SystemTest, CleanUpRunsEveryHookInOrder) {
    std::vector<int> ran;
    sys.add_clean_up([&] { ran.push_back(1); });
    int second = sys.add_clean_up([&] { ran.push_back(2); });
    sys.add_clean_up([&] { ran.push_back(3); });
    // Running the hooks does not use them up: the second clean_up calls the remaining ones again,
    // in the order they were added. The number returned by add_clean_up is what removes a hook.
    sys.clean_up();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    sys.remove_clean_up(second);
    ran.clear();
    sys.clean_up();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace zd
