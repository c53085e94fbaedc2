#include "game/story/TakeScreenshot.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/anim/animator.h"
#include "engine/object/object.h"
#include "engine/object/world.h"
#include "engine/render/sprite_asset.h"
#include "engine/system/image.h"
#include "engine/system/system.h"
#include "engine/ui/ui_image.h"
#include "game/screens/Ui_Manager.h"

namespace zd::game {

namespace {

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
        .sequence("CaptureIt", &TakeScreenshot::CaptureIt);
}

void TakeScreenshot::TakeAShot() { start_sequence("CaptureIt"); }

Sequence TakeScreenshot::CaptureIt() {
    // The button's own picture stays out of the selfie.
    if (auto* image = object().get_component<UiImage>()) image->set_enabled(false);
    task11.set_active(false);
    System* sys = world().service<System>();
    if (sys) sys->request_capture("Screenshot" + sys->file_timestamp() + ".png");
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

// The dated selfies in the data folder, read once; "Zoo Selfie" has no
// ".png" and is never listed.
void ScreenshotPreview::on_first_active() {
    files.clear();
    System* sys = world().service<System>();
    if (!sys || sys->data_dir.empty()) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sys->data_dir, ec)) {
        if (entry.path().extension() == ".png" && entry.is_regular_file(ec)) files.push_back(entry.path().string());
    }
    // The folder's own order is no order at all on some file systems: by name,
    // which for the dated names is close to the order they were taken in a day.
    std::sort(files.begin(), files.end());
    if (!files.empty()) show(whichScreenShotIsShown);
}

void ScreenshotPreview::show(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(files.size())) return;
    const std::string& path = files[static_cast<std::size_t>(index)];
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;  // gone since: the picture stays as it is
    Image picture;
    if (!load_image_file(path, picture)) return;  // logged by the decoder; the last picture stays
    Object* o = canvas.try_get();
    UiImage* image = o ? o->get_component<UiImage>() : nullptr;
    if (!image) return;
    shown_ = SpriteAsset::from_pixels(picture.width, picture.height, std::move(picture.rgba));
    image->sprite = shown_;
}

void ScreenshotPreview::NextPicture() {
    if (files.empty()) return;
    if (++whichScreenShotIsShown >= static_cast<std::int32_t>(files.size())) whichScreenShotIsShown = 0;
    show(whichScreenShotIsShown);
}

void ScreenshotPreview::PreviousPicture() {
    if (files.empty()) return;
    if (--whichScreenShotIsShown < 0) whichScreenShotIsShown = static_cast<std::int32_t>(files.size()) - 1;
    show(whichScreenShotIsShown);
}

}  // namespace zd::game
