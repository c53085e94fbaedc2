/*
 * Takes the zoo selfie and pages through the ones already saved. The two components meet only
 * through files: CaptureIt asks for a picture named "Screenshot", a timestamp and ".png", and
 * ScreenshotPreview picks out such names with selfie_time. The preview fills its list on first
 * activation, and both paging methods then move an index through that list and leave the drawing
 * to show.
 */
#include "game/story/TakeScreenshot.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/sprite_asset.h"
#include "engine/system/image.h"
#include "engine/system/system.h"
#include "engine/trace/log.h"
#include "engine/ui/ui_image.h"
#include "game/core/sound_of.h"
#include "game/screens/Ui_Manager.h"

namespace zd::game {

namespace {

// A holder with no object, or an object with no Animator, is passed over silently.
void set_animator(const ObjectRef& holder, bool on) {
    Object* o = holder.try_get();
    if (Animator* a = o ? o->get_component<Animator>() : nullptr) a->set_enabled(on);
}

}  // namespace

void TakeScreenshot::describe(ClassBuilder<TakeScreenshot>& c) {
    c.field("capture", &TakeScreenshot::capture)
        .field("Selfie_Task", &TakeScreenshot::Selfie_Task)
        .field("fading", &TakeScreenshot::fading)
        .field("task11", &TakeScreenshot::task11)
        .field("UiManager", &TakeScreenshot::UiManager)
        .op("TakeAShot", &TakeScreenshot::TakeAShot)
        .press_once()
        .sequence("CaptureIt", &TakeScreenshot::CaptureIt);
}

void TakeScreenshot::TakeAShot() {
    play_sound_of(object());  // the shutter, as the finger presses
    start_sequence("CaptureIt");
}

Sequence TakeScreenshot::CaptureIt() {
    // The button's own picture stays out of the selfie.
    if (auto* image = object().get_component<UiImage>()) image->set_enabled(false);
    task11.set_active(false);
    // Without a System service no picture is requested, but the scene and the win screen still go
    // ahead.
    System* sys = world().service<System>();
    if (sys) sys->request_capture("Screenshot" + sys->file_timestamp() + ".png");
    // The capture object is switched on only after this frame has ended, which keeps it out of the
    // picture requested above.
    co_await end_of_frame();
    capture.set_active(true);
    set_animator(capture, true);
    co_await wait(1.0f);
    if (sys) sys->request_capture("Zoo Selfie");
    set_animator(capture, false);
    fading.set_active(true);
    Ui_Manager::start_on(UiManager, "LevelPassed");
    Selfie_Task.set_active(false);
}

void ScreenshotPreview::describe(ClassBuilder<ScreenshotPreview>& c) {
    c.field("canvas", &ScreenshotPreview::canvas)
        .field("files", &ScreenshotPreview::files)
        .field("whichScreenShotIsShown", &ScreenshotPreview::whichScreenShotIsShown)
        .op("NextPicture", &ScreenshotPreview::NextPicture)
        .op("PreviousPicture", &ScreenshotPreview::PreviousPicture);
}

std::optional<LocalTime> selfie_time(std::string_view file_name) {
    constexpr std::string_view kPrefix = "Screenshot", kSuffix = ".png";
    // The length is tested first because the suffix test subtracts from the size, which would wrap
    // round on a short name. The least allowed is 10 + 4 = 14 characters; a name of exactly 14
    // leaves an empty middle for parse_time to judge.
    if (file_name.size() < kPrefix.size() + kSuffix.size() || file_name.substr(0, kPrefix.size()) != kPrefix ||
        file_name.substr(file_name.size() - kSuffix.size()) != kSuffix)
        return std::nullopt;
    file_name.remove_prefix(kPrefix.size());
    file_name.remove_suffix(kSuffix.size());
    return parse_time(file_name, kFileTimeFormat);
}

// The dated selfies in the data folder, read once and put in the order they
// were taken. Only what the selfie writes is listed: "Zoo Selfie" has no
// ".png", and the F12 captures and anything else a player drops into the
// folder are not selfies.
void ScreenshotPreview::on_first_active() {
    files.clear();
    System* sys = world().service<System>();
    if (!sys || sys->data_dir.empty()) return;
    struct Found {
        LocalTime taken;
        std::string path;
    };
    std::vector<Found> found;
    // With an error code passed in, a folder that cannot be opened gives an empty range instead of
    // an exception, and the list stays empty.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sys->data_dir, ec)) {
        auto taken = selfie_time(entry.path().filename().string());
        // The name is checked first, so the file type is asked only for names that fit. A folder
        // with a fitting name is left out.
        if (taken && entry.is_regular_file(ec)) found.push_back({*taken, entry.path().string()});
    }
    // The key ties references to the fields from year down to second, and tuples compare left to
    // right as numbers: on the same day 9:59:58 comes before 10:00:00. Equal times fall back to
    // the path, which keeps the order the same on every run.
    auto key = [](const LocalTime& t) { return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second); };
    std::sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
        return key(a.taken) != key(b.taken) ? key(a.taken) < key(b.taken) : a.path < b.path;
    });
    for (Found& f : found) files.push_back(std::move(f.path));
    if (!files.empty()) show(whichScreenShotIsShown);
}

// A picture that has gone or cannot be read leaves the one on screen as it is.
void ScreenshotPreview::show(std::int32_t index) {
    // With three files, -1 and 3 both return here, so a start index set beyond the list draws
    // nothing.
    if (index < 0 || index >= static_cast<std::int32_t>(files.size())) return;
    const std::string& path = files[static_cast<std::size_t>(index)];
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        log_info("selfies gallery: " + path + " is gone; the picture on screen stays");
        return;
    }
    Image picture;
    std::string error;
    if (!load_image_file(path, picture, &error)) {
        log_info("selfies gallery: " + path + " cannot be shown (" + error + "); the picture on screen stays");
        return;
    }
    // The sprite and shown_index_ change only once every check has passed, so shown_index_ stays
    // with the picture on screen. If picture 1 cannot be read after picture 0,
    // whichScreenShotIsShown is 1 while shown_index_ remains 0, and the next press goes on to 2.
    Object* o = canvas.try_get();
    UiImage* image = o ? o->get_component<UiImage>() : nullptr;
    if (!image) return;
    shown_ = SpriteAsset::from_pixels(picture.width, picture.height, std::move(picture.rgba));
    image->sprite = shown_;
    shown_index_ = index;
}

void ScreenshotPreview::NextPicture() {
    if (files.empty()) return;
    // Wraps at the end: with three files, 2 becomes 3 and then 0.
    if (++whichScreenShotIsShown >= static_cast<std::int32_t>(files.size())) whichScreenShotIsShown = 0;
    show(whichScreenShotIsShown);
}

void ScreenshotPreview::PreviousPicture() {
    // An empty list has to leave here, since the wrap below would otherwise set the index to -1.
    // With three files, stepping back from 0 gives -1 and then 2.
    if (files.empty()) return;
    if (--whichScreenShotIsShown < 0) whichScreenShotIsShown = static_cast<std::int32_t>(files.size()) - 1;
    show(whichScreenShotIsShown);
}

}  // namespace zd::game
