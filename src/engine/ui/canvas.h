#pragma once
// The root of a tree of UI elements. Its children are laid out in reference
// pixels and scaled to the screen, so that one layout fits every window size.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace zd {

template <class C>
class ClassBuilder;
class World;

class Canvas : public Component {
  public:
    vec2 referenceResolution{1280, 720};
    // 0 scales with the screen width, 1 with its height, between blends the two
    // (geometrically, so that 0.5 keeps the area right on any aspect).
    float matchWidthOrHeight = 0.5f;
    // Canvases draw in ascending order; equal orders keep their hierarchy order.
    std::int32_t sortOrder = 0;
    // A canvas inside another one normally draws as part of it. With this set
    // it takes its own place among the root canvases by its sortOrder (laid
    // out inside its parent all the same), so that a prefab can carry its
    // layer wherever it is placed.
    bool overrideSorting = false;

    // Draws in a place of its own: a root canvas, or one that overrides sorting.
    bool sorts_alone() const;

    // Screen pixels per reference pixel on a screen of w x h.
    float scale_factor(int w, int h) const;
    // The canvas covers the whole screen.
    ScreenRect screen_rect() const;

    static void describe(ClassBuilder<Canvas>& c);

  protected:
    void on_enabled() override;
    void on_disabled() override;

  private:
    // The last scale worked out and what it came from: asked for every
    // canvas on every look, it changes only with the screen or these fields.
    struct Scale {
        vec2 reference{0};
        float match = 0;
        int w = 0, h = 0;
        float factor = 0;
        bool filled = false;
    };
    mutable Scale last_scale_;
};

// The screen size in pixels, from the Screen service (1280 x 720 without one).
struct ScreenSize {
    int w = 1280, h = 720;
};
ScreenSize screen_size(const World& world);

}  // namespace zd
