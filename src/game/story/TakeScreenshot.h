#pragma once
// The zoo selfie: the button hides its own picture, the screen is saved as a
// dated picture, the capture effect flashes, a second picture "Zoo Selfie" is
// taken a second later, and the chapter is won.
// ScreenshotPreview: the selfies gallery, one dated picture at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/system/clock.h"

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd {
struct SpriteAsset;
}

namespace zd::game {

class TakeScreenshot : public Component {
  public:
    ObjectRef capture;
    ObjectRef Selfie_Task;
    ObjectRef fading;
    ObjectRef task11;
    ObjectRef UiManager;

    static void describe(ClassBuilder<TakeScreenshot>& c);

    void TakeAShot();
    Sequence CaptureIt();
};

// When the selfie named file_name was taken; nothing for a name the selfie
// does not write ("Zoo Selfie", an F12 capture, anything else).
std::optional<LocalTime> selfie_time(std::string_view file_name);

class ScreenshotPreview : public Component {
  public:
    ObjectRef canvas;
    std::vector<std::string> files;
    std::int32_t whichScreenShotIsShown = 0;

    static void describe(ClassBuilder<ScreenshotPreview>& c);

    void NextPicture();
    void PreviousPicture();

    // The picture on screen: its index in files, -1 while none is (no
    // pictures, or none of those tried could be read).
    std::int32_t shown_index() const { return shown_index_; }

  protected:
    void on_first_active() override;

  private:
    void show(std::int32_t index);
    std::shared_ptr<SpriteAsset> shown_;  // the picture on screen, kept while shown
    std::int32_t shown_index_ = -1;
};

}  // namespace zd::game
