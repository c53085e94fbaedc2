// The end of the zoo day: the crocodile pond waiting for both friends, its
// cutscene and the hand-back; the selfie's two pictures; the selfies gallery
// and its caption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/system/image.h"
#include "engine/system/system.h"
#include "engine/trace/log.h"
#include "engine/ui/ui_image.h"
#include "game/rides/register.h"
#include "game/story/Crocodile_Task.h"
#include "game/story/Selfies_Gallery.h"
#include "game/story/Stop_Docotr.h"
#include "game/story/TakeScreenshot.h"
#include "game/story/register.h"
#include "game/tasks/tasks_fixture.h"

namespace fs = std::filesystem;

namespace zd::test {
namespace {

// Sets up the last part of the zoo day with a temporary data folder and a stopped clock, so the
// pictures' file names are known in advance and nothing is left behind. The tests follow the order
// of play: the pond's station waits for two flags and hands over to the selfie, the selfie writes
// its pictures into the folder, and the gallery lists and pages through such files. The gallery
// tests write their own pictures, so they do not depend on the selfie's. The caption test needs no
// world at all.
class ZooEnd : public TasksTest {
  protected:
    ZooEnd() {
        static bool done = [] {
            register_task_classes();
            game::register_game_story(Registry::global());
            game::register_game_rides(Registry::global());
            Registry::global().resolve_targets();
            return true;
        }();
        (void)done;
        game::Ui_Manager::Instance = ui;
        // mkdtemp writes the folder's real name over the X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/zooday-selfies-XXXXXX";
        dir = mkdtemp(tmpl);
        sys = &world.add_service<System>(world);
        sys->data_dir = dir;
        // A fixed time makes the dated name predictable: 5 March 2024, 14:07:09 gives
        // "Screenshot05-03-2024-14-07-09.png", day first.
        sys->clock = [] { return LocalTime{2024, 3, 5, 14, 7, 9}; };
    }
    ~ZooEnd() override {
        // With an error code remove_all reports a failed removal here instead of throwing out of a
        // destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    bool on(Object* o) const { return o->active_self(); }
    fs::path dir;
    System* sys = nullptr;
};

TEST_F(ZooEnd, ThePondWaitsForBothFriendsThenTheCutsceneHandsOverToTheSelfie) {
    auto* croc = make_station<game::Crocodile_Task>("Crocodile", {0, 1, 0});
    Object* p1 = thing("Friend_Point1", true);
    Object* p2 = thing("Friend_Point2", true);
    // Only the flags of these two components matter here. They are set by hand below, so no friend
    // has to walk.
    auto* first = p1->add_component<game::Stop_Friends>();
    auto* second = p2->add_component<game::Stop_Friend1>();
    Object *task10 = thing("Task10", true), *task11 = thing("Task11", false), *wait_panel = thing("Wait", false);
    Object *prompt = thing("Prompt", false), *gameplay = thing("Gameplay", true), *cut = thing("CutObjects", false);
    Object *here = thing("TaskObjects", true), *selfie = thing("Take_Selfies", false), *button = thing("Selfie", false);
    Object* subs = thing("Subtitles", true);
    croc->Checkpoint1 = p1, croc->Checkpoint2 = p2, croc->Task10 = task10, croc->Task11 = task11;
    croc->Wait_panel = wait_panel, croc->interaction_button = prompt, croc->gameplay = gameplay;
    croc->CutsceneObjects = cut, croc->TaskObjects = here, croc->Take_Selfies = selfie, croc->selfieButton = button;
    croc->subtitles = subs;
    Object* hook = thing("End_Hook", false);
    // Put on an inactive object, so that switching the object on later is the signal that the
    // cutscene has ended.
    hook->add_component<game::Ending_timeline>()->manager = &croc->object();
    frames(1);

    walk_to(player, {0, 1, 0});
    EXPECT_TRUE(on(wait_panel));
    EXPECT_FALSE(on(task10) || on(prompt));
    first->reached1 = true;  // one of two: as it was
    // Switched off by hand to show that one flag alone neither brings the panel back nor shows the
    // prompt.
    wait_panel->set_active(false);
    frames(2);
    EXPECT_FALSE(on(wait_panel) || on(prompt));
    second->reached2 = true;
    frames(2);
    EXPECT_TRUE(on(prompt));
    walk_to(player, kAway);
    EXPECT_TRUE(on(prompt));  // no exit handling: the prompt stays

    croc->Interaction();
    seconds(2.1f);
    EXPECT_FALSE(on(gameplay));
    // Gameplay is gone by 2.1 s after the interaction, and the cutscene's objects have taken over
    // by 3.1 s.
    seconds(1.0f);
    EXPECT_TRUE(on(cut));
    EXPECT_FALSE(on(here));
    const int tasks = key(keys::kTask);
    hook->set_active(true);  // the cutscene's last frame
    frames(1);
    EXPECT_FALSE(on(subs));
    // The hand-over falls between 2.9 and 3.1 s after the hook's first frame. The selfie, its
    // button, Task11 and the task count are all checked right after it.
    seconds(2.9f);
    EXPECT_FALSE(on(selfie));
    seconds(0.2f);
    EXPECT_TRUE(on(selfie) && on(button) && on(task11));
    EXPECT_FALSE(on(cut) || on(here));
    EXPECT_EQ(key(keys::kTask), tasks + 1);
}

TEST_F(ZooEnd, TheSelfieWritesTheDatedPictureThenZooSelfieASecondLaterAndWins) {
    Object* button = thing("SelfieButton", true);
    auto* image = button->add_component<UiImage>();
    // Sits on the button itself, next to the image that TakeAShot disables.
    auto* shot = button->add_component<game::TakeScreenshot>();
    Object *capture = thing("Capture", false), *task = thing("Selfie_Task", true), *task11 = thing("Task11", true);
    Object* fade = thing("Fade", false);
    shot->capture = capture, shot->Selfie_Task = task, shot->task11 = task11, shot->fading = fade;
    shot->UiManager = &ui->object();
    frames(1);
    shot->TakeAShot();
    // The button's image and Task11 go off within the call itself, before any frame has run; the
    // first file is looked for one frame later.
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(on(task11));
    frames(1);
    EXPECT_TRUE(fs::exists(dir / "Screenshot05-03-2024-14-07-09.png"));
    EXPECT_FALSE(fs::exists(dir / "Zoo Selfie"));
    EXPECT_TRUE(on(capture));
    // The second picture comes a second after the first, under a fixed name without an extension.
    // The extra frame lets the step after the wait run.
    seconds(1.0f);
    frames(1);
    EXPECT_TRUE(fs::exists(dir / "Zoo Selfie"));
    EXPECT_TRUE(on(fade));
    EXPECT_FALSE(on(task));
    seconds(2.1f);
    EXPECT_TRUE(ui->YouWin.try_get()->active_self());
}

TEST_F(ZooEnd, TheGalleryListsTheDatedPicturesInTheOrderTakenAndWrapsBothWays) {
    auto picture = [&](const std::string& name, std::uint8_t shade) {
        Image img;
        img.width = 4, img.height = 2;
        // Fills all 32 bytes (4 by 2 pixels, 4 channels) with one shade, so the first byte is
        // enough to tell which picture is shown.
        img.rgba.assign(4 * 2 * 4, shade);
        ASSERT_TRUE(write_png(dir / name, img));
    };
    // By name 01-02-2025 would come before 02-01-2025, a month early.
    picture("Screenshot01-02-2025-10-00-00.png", 30);
    picture("Screenshot02-01-2025-10-00-00.png", 20);
    // The earliest of the three, though its name sorts last, because the day stands first in the
    // name.
    picture("Screenshot31-12-2024-23-59-59.png", 10);
    // Pictures, but not selfies.
    picture("Zoo Selfie", 40);
    picture("screenshot-01-01-2025-10-00-00.png", 50);  // an F12 capture
    picture("holiday.png", 60);
    picture("Screenshot.png", 70);
    picture("Screenshot01-13-2025-10-00-00.png", 80);  // no month 13
    // A folder whose name is a correct dated one: a fitting name alone must not put an entry in
    // the list.
    fs::create_directory(dir / "Screenshot03-01-2025-10-00-00.png");
    Object* screen = thing("Gallery", false);
    Object* canvas = thing("Picture", true);
    auto* image = canvas->add_component<UiImage>();
    auto* gallery = screen->add_component<game::ScreenshotPreview>();
    gallery->canvas = canvas;
    std::vector<std::string> lines;  // the game's own lines, as the event stream has them
    int sink = add_log_sink([&](LogLevel level, std::string_view text) {
        // Warnings are left out, so the line counts below cover only the other levels.
        if (level != LogLevel::Warning) lines.emplace_back(text);
    });
    set_log_echo(false);
    // Switched on only after the pictures are written, since the list is read when the screen
    // comes to life and not again on paging.
    screen->set_active(true);
    frames(1);
    auto names = [&] {
        std::vector<std::string> out;
        for (auto& f : gallery->files) out.push_back(fs::path(f).filename().string());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Screenshot31-12-2024-23-59-59.png", "Screenshot02-01-2025-10-00-00.png",
                                                 "Screenshot01-02-2025-10-00-00.png"}));
    // -1 stands for no sprite, which none of the shades used here can be mistaken for.
    auto shade = [&] { return image->sprite ? int(image->sprite->pixels()[0]) : -1; };
    EXPECT_EQ(shade(), 10);
    EXPECT_EQ(gallery->shown_index(), 0);
    // Back from index 0 wraps to 2, the last of three, and forward from 2 wraps to 0.
    gallery->PreviousPicture();
    EXPECT_EQ(gallery->whichScreenShotIsShown, 2);
    EXPECT_EQ(shade(), 30);
    gallery->NextPicture();
    EXPECT_EQ(gallery->whichScreenShotIsShown, 0);
    EXPECT_EQ(shade(), 10);
    EXPECT_TRUE(lines.empty());

    // Gone since the list was read, or no picture at all: the shown one
    // stays, and the log says which file and why.
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* line;
    } cases[] = {
        {"deleted", [&] { fs::remove(dir / "Screenshot02-01-2025-10-00-00.png"); }, "is gone"},
        {"not a picture", [&] { std::ofstream(dir / "Screenshot01-02-2025-10-00-00.png") << "not a picture"; },
         "cannot be shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        c.spoil();
        // The index moves on even when the picture cannot be shown: it goes to 1 for the deleted
        // file and to 2 for the spoilt one, while shown_index stays at 0 with the first picture
        // still on the screen.
        gallery->NextPicture();
        EXPECT_EQ(shade(), 10);
        EXPECT_EQ(gallery->shown_index(), 0);
        ASSERT_EQ(lines.size(), 1u);
        // The logged line must name the file at the new index, the one that failed, and not the
        // one still shown.
        EXPECT_NE(lines[0].find(gallery->files[std::size_t(gallery->whichScreenShotIsShown)]), std::string::npos);
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    }
    gallery->NextPicture();  // round again to the first
    EXPECT_EQ(gallery->whichScreenShotIsShown, 0);
    EXPECT_EQ(shade(), 10);
    remove_log_sink(sink);
    set_log_echo(true);
}

TEST_F(ZooEnd, AnEmptyOrMissingDataFolderMakesAnEmptyGalleryThatPagesNowhere) {
    for (bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "an empty folder" : "no folder");
        // The second round points at a folder that was never created, which must give the same
        // result as an empty one.
        if (!folder) sys->data_dir = dir / "never-made";
        Object* screen = thing("Gallery", false);
        auto* gallery = screen->add_component<game::ScreenshotPreview>();
        screen->set_active(true);
        frames(1);
        gallery->NextPicture();
        gallery->PreviousPicture();
        EXPECT_TRUE(gallery->files.empty());
        // With no files there is nothing to wrap around, so paging leaves the index at 0, and
        // shown_index gives -1 for no picture.
        EXPECT_EQ(gallery->whichScreenShotIsShown, 0);
        EXPECT_EQ(gallery->shown_index(), -1);
    }
}

TEST(SelfiesGallery, TheCaptionSaysWhenThePictureWasTakenAndWhichOfHowMany) {
    // The index counts from 0 and the caption from 1, so 0 of 3 reads "1 of 3". The day loses its
    // leading zero, the hour keeps it, and the seconds are dropped.
    EXPECT_EQ(game::Selfies_Gallery::caption_for("Screenshot05-03-2024-14-07-09.png", 0, 3),
              "5 March 2024, 14:07  \u00b7  1 of 3");
    EXPECT_EQ(game::Selfies_Gallery::caption_for("Screenshot31-12-2024-09-00-00.png", 2, 3),
              "31 December 2024, 09:00  \u00b7  3 of 3");
    // A name that holds no date leaves only the position in the caption.
    EXPECT_EQ(game::Selfies_Gallery::caption_for("holiday.png", 1, 2), "2 of 2");
}

}  // namespace
}  // namespace zd::test
