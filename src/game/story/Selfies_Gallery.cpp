/*
 * Wraps a panel, a caption and a few helper objects around a ScreenshotPreview. The two buttons
 * only play a click and switch the panel; the rest is worked out again after each frame while the
 * panel is visible, from the preview's file list and shown index. Nothing has to notify this class
 * when the picture changes.
 */
#include "game/story/Selfies_Gallery.h"

#include <filesystem>

namespace zd::game {

void Selfies_Gallery::describe(ClassBuilder<Selfies_Gallery>& c) {
    c.field("audio", &Selfies_Gallery::audio)
        .field("panel", &Selfies_Gallery::panel)
        .field("preview", &Selfies_Gallery::preview)
        .field("caption", &Selfies_Gallery::caption)
        .field("picture", &Selfies_Gallery::picture)
        .field("paging", &Selfies_Gallery::paging)
        .field("emptyNote", &Selfies_Gallery::emptyNote)
        .op("Gallery_Button", &Selfies_Gallery::Gallery_Button)
        .op("Close_Button", &Selfies_Gallery::Close_Button);
}

void Selfies_Gallery::Gallery_Button() {
    // The click is optional: without an audio source the panel still opens.
    if (AudioSource* a = audio.get()) a->play();
    panel.set_active(true);
}

void Selfies_Gallery::Close_Button() {
    if (AudioSource* a = audio.get()) a->play();
    panel.set_active(false);
}

// For a selfie taken on 5 March 2024 at 9:07, index 0 and count 3, the result is "5 March 2024,
// 09:07", a dot, then "1 of 3". A name without a readable time gives just "1 of 3".
std::string Selfies_Gallery::caption_for(const std::string& file_name, std::int32_t index, std::size_t count) {
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    std::string place = std::to_string(index + 1) + " of " + std::to_string(count);
    auto taken = selfie_time(file_name);
    if (!taken) return place;
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", taken->hour, taken->minute);
    return std::to_string(taken->day) + " " + kMonths[taken->month - 1] + " " + std::to_string(taken->year) + ", " +
           clock + "  \u00b7  " + place;
}

// Follows what the gallery shows, whichever button paged it: the caption
// names the picture on screen, which stays when the one paged to could not
// be shown.
void Selfies_Gallery::on_after_frame() {
    if (!panel.active_in_hierarchy()) return;
    ScreenshotPreview* p = preview.try_get();
    if (!p) return;
    const std::size_t count = p->files.size();
    const std::int32_t shown = p->shown_index();
    // No files shows the note alone, one file the picture without paging, two or more the picture
    // with paging.
    emptyNote.set_active(count == 0);
    picture.set_active(count > 0);
    paging.set_active(count > 1);
    // The negative index is ruled out before the last branch, which uses it to index files.
    if (Text* t = caption.try_get()) {
        if (count == 0)
            t->set_text("");
        else if (shown < 0)
            t->set_text("This selfie could not be opened");
        else
            t->set_text(caption_for(std::filesystem::path(p->files[std::size_t(shown)]).filename().string(), shown,
                                    count));
    }
}

}  // namespace zd::game
