#pragma once
// Where a UI element sits: anchors in its parent's rect plus offsets in
// reference pixels. Registered under the scene name "RectTransform".
//
// Conventions (top-left origin, y down, like pointer positions):
//   anchorMin / anchorMax: normalized points of the parent rect, (0,0) its
//     top-left corner and (1,1) its bottom-right corner. Equal anchors pin
//     the element to one point; different ones stretch it with the parent.
//   pivot: the element's own normalized point that anchoredPosition places.
//   anchoredPosition: pivot offset from the anchors' reference point, in
//     reference pixels (+x right, +y down).
//   sizeDelta: size beyond the anchors' span, in reference pixels (the whole
//     size when the anchors meet).
// The object's local position (x, y) adds to anchoredPosition and its local
// scale (x, y) scales the element and its children around the pivot, so that
// animated transforms move and pulse UI elements too.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace zd {

template <class C>
class ClassBuilder;
class Canvas;

// A laid-out rect and how many screen pixels one reference pixel is there.
struct LayoutFrame {
    ScreenRect rect;
    vec2 scale{1};  // x and y apart: a scaled parent may stretch one way only
};

class UiRect : public Component {
  public:
    vec2 anchorMin{0.5f, 0.5f};
    vec2 anchorMax{0.5f, 0.5f};
    vec2 pivot{0.5f, 0.5f};
    vec2 anchoredPosition{0, 0};
    vec2 sizeDelta{100, 100};

    // Edges relative to the anchor corners, in reference pixels.
    vec2 offset_min() const { return anchoredPosition - sizeDelta * pivot; }
    vec2 offset_max() const { return anchoredPosition + sizeDelta * (vec2(1) - pivot); }
    void set_offsets(vec2 offset_min, vec2 offset_max);
    // Stretches over the whole parent, inset by the offsets.
    void stretch(vec2 offset_min = vec2(0), vec2 offset_max = vec2(0));

    // This element inside a parent laid out as parent.
    LayoutFrame layout(const LayoutFrame& parent) const;
    // The drawn rect on the screen now, in pixels.
    ScreenRect screen_rect() const;

    static void describe(ClassBuilder<UiRect>& c);
};

// The canvas a UI object belongs to: its outermost Canvas ancestor (or itself).
Canvas* root_canvas(const Object& obj);
// The layout frame of obj (an element, a canvas or a plain object between).
LayoutFrame layout_of(const Object& obj);

}  // namespace zd
