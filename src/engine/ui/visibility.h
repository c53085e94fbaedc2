#pragma once
// Whether a player could see a UI element now, the one test that scripted
// presses and the story bot both make before they touch a control, so that
// a press in a test means a press a player could make.
//
// An element is unseen when it is inactive, has no size on the screen, has
// its centre off the screen, draws nothing but fully transparent pictures
// (its own colour or a CanvasGroup above it), or when an image drawn above
// it covers its centre at an alpha of one half or more. Only what is drawn
// counts: a covering image hides the element whether or not it catches the
// pointer, and an invisible one that catches it does not hide it.
#include <string>
#include <vector>

#include "engine/ui/draw_list.h"

namespace zd {

class Object;
class World;

struct Visibility {
    bool visible = true;
    std::string why;          // empty when visible; names the element (and its cover)
    Object* cover = nullptr;  // the image over its centre, when that hides it
    explicit operator bool() const { return visible; }
};

// An image at this alpha or more hides what lies under it.
inline constexpr float kCoveringAlpha = 0.5f;

// nodes: this frame's collect_ui_nodes(world), when the caller has it at hand.
Visibility ui_visibility(World& world, const Object& obj, const std::vector<UiNode>* nodes = nullptr);
// The same for something drawn beneath all of the UI (text standing in the
// world), at the rect where it shows on the screen.
Visibility ui_visibility(World& world, const Object& obj, ScreenRect on_screen,
                         const std::vector<UiNode>* nodes = nullptr);

}  // namespace zd
