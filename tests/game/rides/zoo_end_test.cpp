// The end of the zoo day: the crocodile pond waiting for both friends, its
// cutscene and the hand-back; the selfie's two pictures; the selfies gallery.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/object/object.h"
#include "engine/system/image.h"
#include "engine/system/system.h"
#include "engine/ui/ui_image.h"
#include "game/rides/register.h"
#include "game/story/Crocodile_Task.h"
#include "game/story/Stop_Docotr.h"
#include "game/story/TakeScreenshot.h"
#include "game/story/register.h"
#include "game/tasks/tasks_fixture.h"

namespace fs = std::filesystem;

namespace zd::test {
namespace {

// Plays the last steps of the story in an in-memory world: the pond waits on two flags and runs a
// timed cutscene, the selfie button writes two picture files, and the gallery reads such files
// back. The steps are driven by direct calls, by activating objects and by letting frames pass.
// Each test gets its own temporary data folder and a fixed clock, so file names are known
// beforehand and no pictures carry over from another test.
class ZooEnd : public TasksTest {
  protected:
    ZooEnd() {
        // Runs once, because the registry is global while the fixture is built anew for each test.
        // Targets are resolved after all three sets of classes are in.
        static bool done = [] {
            register_task_classes();
            game::register_game_story(Registry::global());
            game::register_game_rides(Registry::global());
            Registry::global().resolve_targets();
            return true;
        }();
        (void)done;
        game::Ui_Manager::Instance = ui;
        // mkdtemp replaces the X's in place, so this has to be a writable array. The path copies
        // the result before the array goes out of scope.
        char tmpl[] = "/tmp/zooday-selfies-XXXXXX";
        dir = mkdtemp(tmpl);
        sys = &world.add_service<System>(world);
        sys->data_dir = dir;
        sys->clock = [] { return LocalTime{2024, 3, 5, 14, 7, 9}; };
    }
    ~ZooEnd() override {
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do.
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
    // The two friends use different types with separate flags, reached1 and reached2. The test
    // sets them by hand instead of walking anyone there.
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
    // The hook starts inactive because switching it on is the signal that the cutscene has ended.
    // It must know its manager before that.
    Object* hook = thing("End_Hook", false);
    hook->add_component<game::Ending_timeline>()->manager = &croc->object();
    frames(1);

    walk_to(player, {0, 1, 0});
    EXPECT_TRUE(on(wait_panel));
    EXPECT_FALSE(on(task10) || on(prompt));
    first->reached1 = true;  // one of two: as it was
    // Hidden by hand so that the next check can tell whether one friend's arrival brings it back.
    wait_panel->set_active(false);
    frames(2);
    EXPECT_FALSE(on(wait_panel) || on(prompt));
    // The player has been standing inside all along, so the prompt appears from the flags alone,
    // without a new entry.
    second->reached2 = true;
    frames(2);
    EXPECT_TRUE(on(prompt));
    walk_to(player, kAway);
    EXPECT_TRUE(on(prompt));  // no exit handling: the prompt stays

    croc->Interaction();
    seconds(2.1f);
    EXPECT_FALSE(on(gameplay));
    seconds(1.0f);
    EXPECT_TRUE(on(cut));
    EXPECT_FALSE(on(here));
    const int tasks = key(keys::kTask);
    hook->set_active(true);  // the cutscene's last frame
    frames(1);
    EXPECT_FALSE(on(subs));
    // With the frame above this is 2.92 s after the hook, and the next step makes 3.12 s, so the
    // hand-over falls between.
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
    auto* shot = button->add_component<game::TakeScreenshot>();
    Object *capture = thing("Capture", false), *task = thing("Selfie_Task", true), *task11 = thing("Task11", true);
    Object* fade = thing("Fade", false);
    shot->capture = capture, shot->Selfie_Task = task, shot->task11 = task11, shot->fading = fade;
    shot->UiManager = &ui->object();
    frames(1);
    shot->TakeAShot();
    // The button's image goes off within the call itself, while the picture file is there one
    // frame later.
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(on(task11));
    frames(1);
    // The name comes from the fixed clock: day, month, year, then the time, with single digits
    // padded to two, so month 3 becomes 03.
    EXPECT_TRUE(fs::exists(dir / "Screenshot05-03-2024-14-07-09.png"));
    EXPECT_FALSE(fs::exists(dir / "Zoo Selfie"));
    EXPECT_TRUE(on(capture));
    seconds(1.0f);
    // The second picture also needs a frame to be written once its one-second wait is over.
    frames(1);
    EXPECT_TRUE(fs::exists(dir / "Zoo Selfie"));
    EXPECT_TRUE(on(fade));
    EXPECT_FALSE(on(task));
    seconds(2.1f);
    EXPECT_TRUE(ui->YouWin.try_get()->active_self());
}

TEST_F(ZooEnd, TheGalleryListsTheDatedPicturesAndWrapsBothWays) {
    auto picture = [&](const std::string& name, std::uint8_t shade) {
        Image img;
        img.width = 4, img.height = 2;
        // Two rows of four pixels at four bytes each, all set to the same shade, so the first byte
        // is enough to tell which picture is shown.
        img.rgba.assign(4 * 2 * 4, shade);
        ASSERT_TRUE(write_png(dir / name, img));
    };
    picture("Screenshot01-01-2025-10-00-00.png", 10);
    picture("Screenshot01-01-2025-11-00-00.png", 20);
    picture("Screenshot01-01-2025-12-00-00.png", 30);
    picture("Zoo Selfie", 40);
    Object* screen = thing("Gallery", false);
    Object* canvas = thing("Picture", true);
    auto* image = canvas->add_component<UiImage>();
    auto* gallery = screen->add_component<game::ScreenshotPreview>();
    gallery->canvas = canvas;
    // The gallery starts inactive, so the pictures and the canvas are in place before it is
    // switched on and lists the files.
    screen->set_active(true);
    frames(1);
    // Four files were written but three are listed: "Zoo Selfie" is left out.
    ASSERT_EQ(gallery->files.size(), 3u);
    // Gives -1 when there is no sprite, a value no shade can have.
    auto shade = [&] { return image->sprite ? int(image->sprite->pixels()[0]) : -1; };
    EXPECT_EQ(shade(), 10);
    // From index 0 the step back wraps to 2, the last of three, and the step forward returns to 0.
    gallery->PreviousPicture();
    EXPECT_EQ(gallery->whichScreenShotIsShown, 2);
    EXPECT_EQ(shade(), 30);
    gallery->NextPicture();
    EXPECT_EQ(gallery->whichScreenShotIsShown, 0);
    EXPECT_EQ(shade(), 10);
    // A picture deleted since the list was read: the shown one stays.
    fs::remove(dir / "Screenshot01-01-2025-11-00-00.png");
    gallery->NextPicture();
    // The index moves on to 1 even though that file is gone, while the sprite keeps shade 10 from
    // picture 0.
    EXPECT_EQ(gallery->whichScreenShotIsShown, 1);
    EXPECT_EQ(shade(), 10);
}

}  // namespace
}  // namespace zd::test
