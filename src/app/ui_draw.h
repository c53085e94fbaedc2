#pragma once
// Draws the UI draw list and the immediate GUI with Dear ImGui's draw lists:
// sprites become GL textures (made once per sprite), texts use the window's
// TrueType font at the nearest loaded size. Text standing in the world
// (TextMesh) goes first, under every canvas.
#include <memory>
#include <unordered_map>

#include "engine/object/world.h"
#include "engine/ui/ui_types.h"
#include "engine/window/window.h"

namespace zd::app {

class UiPainter {
  public:
    explicit UiPainter(gfx::Window& window) : window_(window) {}
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Between Window::begin_ui and ImGui::Render. Returns the draw lists used.
    int paint(World& world);

  private:
    void draw(const UiDrawItem& item);
    void draw_world_text(World& world);
    unsigned texture_for(const SpriteAsset& sprite);

    gfx::Window& window_;
    // Sprites live as long as the asset cache, so their address names them.
    struct Texture {
        unsigned id = 0;
        std::uint64_t serial = 0;  // of the sprite it was made for
    };
    std::unordered_map<const SpriteAsset*, Texture> textures_;
};

}  // namespace zd::app
