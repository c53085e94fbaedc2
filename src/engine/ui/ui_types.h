#pragma once
// Plain data shared by the UI toolkit, the immediate GUI and the renderer.
//
// Every UI coordinate is in pixels with the origin at the top-left of the
// screen and y growing downwards, the same convention as input pointers.
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace zd {

struct SpriteAsset;

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;

    vec2 min() const { return {x, y}; }
    vec2 max() const { return {x + w, y + h}; }
    vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    // Edges count as inside on the top-left and outside on the bottom-right, so
    // that two rects sharing an edge never both claim a point.
    bool contains(vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    // Grown around its centre to at least min_w x min_h.
    ScreenRect at_least(float min_w, float min_h) const;
    ScreenRect intersect(const ScreenRect& o) const;
    bool operator==(const ScreenRect&) const = default;
};

// Where text sits inside its rect.
enum class TextAlign : int {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
};
inline const char* const kTextAlignNames[] = {
    "TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"};

// One thing to draw: a filled rect (tinted sprite or plain colour), or text.
struct UiDrawItem {
    enum Kind { Rect, Label } kind = Rect;
    ScreenRect rect;
    Colour colour;
    std::shared_ptr<SpriteAsset> sprite;  // empty: a plain colour fill
    float fill = 1;                       // visible part from the left, 0..1
    std::string text;
    float font_size = 0;  // pixels
    TextAlign align = TextAlign::TopLeft;
    ScreenRect clip;   // draw only inside this
    std::string path;  // the object it comes from; empty for the immediate GUI
};

}  // namespace zd
