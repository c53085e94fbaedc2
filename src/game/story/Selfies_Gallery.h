#pragma once
// The menu's selfies gallery around ScreenshotPreview: the menu's button
// opens its panel and the close button shuts it, the caption says when the
// picture on screen was taken and which of how many it is, and an empty
// gallery says that the zoo selfie will show up here. Paging stays
// ScreenshotPreview's own (its Next and Previous buttons call it directly).
#include <cstdint>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "game/story/TakeScreenshot.h"

namespace zd::game {

class Selfies_Gallery : public Component {
  public:
    CompRef<AudioSource> audio;  // the click
    ObjectRef panel;             // carries the ScreenshotPreview; shown while open
    CompRef<ScreenshotPreview> preview;
    CompRef<Text> caption;
    ObjectRef picture;    // the frame with the picture, hidden while there is none
    ObjectRef paging;     // Next and Previous, shown when there is more than one
    ObjectRef emptyNote;  // shown while there are no selfies

    void Gallery_Button();
    void Close_Button();

    static void describe(ClassBuilder<Selfies_Gallery>& c);

    // The caption for picture index (0-based) of count taken at file_name.
    static std::string caption_for(const std::string& file_name, std::int32_t index, std::size_t count);

  protected:
    void on_after_frame() override;
};

}  // namespace zd::game
