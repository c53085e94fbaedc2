#pragma once
// The UI in drawing order, as plain data. Canvases that sort alone (root
// canvases and those overriding sorting) go in ascending sortOrder (ties in
// hierarchy order); inside a canvas, parents before their children and
// earlier siblings before later ones, so later siblings lie on top. Hit
// testing walks the same order backwards.
#include <cstdint>
#include <vector>

#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_types.h"

namespace zd {

class World;
class Object;
class Canvas;
class CanvasGroup;

// One active object under a canvas, laid out.
struct UiNode {
    Object* object = nullptr;
    LayoutFrame frame;
    ScreenRect clip;
    float alpha = 1;  // of the canvas groups at and above it
};

// What collect_ui_nodes keeps of the UI's shape from one look to the next
// (the UI system holds it): while the world's shape version holds, the same
// objects sit under each canvas with the same components, so only what they
// say now (activation, fields, enabled flags) is read again. A component
// taken off keeps its place until the end of the frame (and the shape
// version with it): one met taken off throws the kept plans away.
struct UiShapeMemo {
    static constexpr std::uint32_t kTop = UINT32_MAX;  // the canvas's own object
    // One object with the components that lay it out and fade it.
    struct Parts {
        Object* object = nullptr;
        Canvas* canvas = nullptr;      // its first Canvas
        const UiRect* rect = nullptr;  // its first UiRect
        std::uint32_t groups_begin = 0, groups_end = 0;  // its CanvasGroups, in groups
        std::uint32_t parent = kTop;   // under a canvas: the parent's place
        std::uint32_t end = 0;         // under a canvas: the place past its subtree
    };
    struct Plan {
        Canvas* canvas = nullptr;
        std::vector<Parts> up;     // the canvas's object, its parent, ... up to its root
        std::vector<Parts> under;  // everything under the canvas's object, parents first
        bool under_filled = false;
        std::uint64_t checked = 0;  // the look that last found nothing in up taken off
    };
    std::uint64_t shape = 0;
    bool filled = false;
    std::vector<Plan> plans;
    std::size_t cursor = 0;  // where the next look-up starts: canvases come in the same order
    std::uint64_t look = 0;  // counts looks: within one, nothing is taken off
    std::vector<const CanvasGroup*> groups;
    // Room reused from one look to the next.
    std::vector<LayoutFrame> frames;
    std::vector<float> alphas;
    std::vector<Canvas*> alone;
    std::vector<std::int32_t> orders;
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
