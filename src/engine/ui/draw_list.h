#pragma once
// The UI in drawing order, as plain data. Canvases that sort alone (root
// canvases and those overriding sorting) go in ascending sortOrder (ties in
// hierarchy order); inside a canvas, parents before their children and
// earlier siblings before later ones, so later siblings lie on top. Hit
// testing walks the same order backwards.
#include <vector>

#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_types.h"

namespace zd {

class World;
class Object;
class Canvas;

// One active object under a canvas, laid out.
struct UiNode {
    Object* object = nullptr;
    LayoutFrame frame;
    ScreenRect clip;
    float alpha = 1;  // of the canvas groups at and above it
};

// The active canvases that sort alone, in drawing order.
std::vector<Canvas*> sorted_canvases(World& world);
std::vector<UiNode> collect_ui_nodes(World& world);

namespace ui {
// Everything the renderer draws for the UI this frame, bottom to top,
// including an open dropdown list (on top of everything).
std::vector<UiDrawItem> collect_draw_list(World& world);
}  // namespace ui

}  // namespace zd
