#pragma once
// Paints the UI draw list and the immediate GUI with the 2D painter: round
// sprites become shapes at the size they are shown, other sprites pictures,
// texts the game's TrueType font at their own size. Text standing in the
// world (TextMesh) goes first, under every canvas, and only where the scene
// does not stand in front of it.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/paint/painter.h"
#include "engine/ui/ui_types.h"

namespace zd::app {

class UiPainter {
  public:
    UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Starts the frame and paints the world's labels, the canvases and the
    // immediate GUI into canvas(), which more can be painted over.
    void paint(World& world, int width, int height);
    paint::Painter& canvas() { return painter_; }
    const paint::Font& font() const { return font_; }

  private:
    void draw(const UiDrawItem& item);
    void draw_text(const UiDrawItem& item);
    void draw_world_text(World& world);
    paint::Image image_of(const SpriteAsset& sprite);

    paint::Font font_;
    paint::Painter painter_;
    // Pictures as drawn: clear pixels take the sprite's colour. Sprites live as
    // long as the asset cache; one unused for a while is let go.
    struct Picture {
        std::vector<std::uint8_t> rgba;
        std::uint64_t used = 0;
    };
    std::unordered_map<std::uint64_t, Picture> pictures_;
    std::uint64_t frame_ = 0;
};

}  // namespace zd::app
