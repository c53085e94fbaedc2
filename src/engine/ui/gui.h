#pragma once
// The immediate GUI: components call it from on_gui with pixel rects (origin
// top-left), and it answers clicks from this frame's pointer events:
//
//   void OozeGUI::on_gui() {
//       auto& gui = *world().service<Gui>();
//       if (gui.button({left, top, w, h}, "Change Focus")) next_target();
//       gui.label({left, top + h, w, h}, "move w,a,d");
//   }
//
// A button is clicked when a pointer went down and came up inside it; when
// buttons overlap, the one drawn first takes the press. Draw commands are
// collected during the frame's on_gui calls and stay until the next frame
// begins; the renderer draws them over the canvases.
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/ui_types.h"

namespace zd {

class Gui : public Service {
  public:
    explicit Gui(World& world) : world_(world) {}

    void begin_frame(World&) override;

    // True in the frame the button is clicked.
    bool button(const ScreenRect& rect, std::string_view label);
    void label(const ScreenRect& rect, std::string_view text);
    void box(const ScreenRect& rect, std::string_view text = {});

    const std::vector<UiDrawItem>& commands() const { return commands_; }

    float font_size = 16;  // pixels
    Colour text_colour{1, 1, 1, 1};
    Colour box_colour{0.1f, 0.1f, 0.1f, 0.7f};
    Colour button_colour{0.25f, 0.25f, 0.25f, 0.9f};
    Colour held_colour{0.45f, 0.45f, 0.45f, 0.9f};

  private:
    struct Track {
        vec2 press_at{0};
        vec2 at{0};
        int hot = -1;  // the button (by call order) that took the press
        bool pressed_now = false;
        bool released_now = false;
    };
    void add_label(const ScreenRect& rect, std::string_view text, TextAlign align);

    World& world_;
    std::unordered_map<int, Track> tracks_;
    std::vector<UiDrawItem> commands_;
    int next_id_ = 0;
};

}  // namespace zd
