#pragma once
// Draws a subtitle, objective entry or prompt at the grown-ups' text size.
// It sits on the shared UI prefabs, so every chapter's lines follow it. The
// element grows by the size's factor: through its own scale, so that all of
// it grows alike, or, where an animation owns that scale (the pulsing
// prompt), through its size and its texts' font sizes. Its width stops at
// `maxWidth`, and where the text then needs more lines than fit, the element
// grows taller, so no text spills over its panel. It follows the setting and
// the text as they change.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd::game {

class Subtitle_Size : public Component {
  public:
    // False: grow the size and the font sizes, leaving the scale alone.
    bool scaleSelf = true;
    // The widest the element may become, in reference pixels; 0: no limit.
    float maxWidth = 0;
    // Kept free above and below the lines of a text that grows with the element.
    float padding = 8;
    // A spoken line (the subtitle, not an objective or a prompt): while it
    // shows with a text, the music steps back under it.
    bool ducksMusic = false;

    static void describe(ClassBuilder<Subtitle_Size>& c);

    // The lines a text needs at a font size (pixels) in a box that wide: a
    // generous estimate of the game's font, so that a box it fills is never
    // too small for the real one.
    static int lines_needed(const std::string& text, float font_size, float width);

    // Lays the element out for a text size now (each frame does it when the
    // setting or a text changes).
    void apply(int size);

  protected:
    void on_enabled() override;
    // After the frame's sequences, which show subtitles and change their
    // lines, so that no frame is drawn at the old size.
    void on_after_frame() override;

  private:
    void capture();
    void refresh();
    std::string texts() const;

    bool captured_ = false;
    vec2 base_size_{0};
    vec3 base_scale_{1};
    std::vector<std::int32_t> base_fonts_;
    int fitted_size_ = -1;
    std::string fitted_texts_;
};

}  // namespace zd::game
