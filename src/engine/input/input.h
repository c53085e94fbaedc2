#pragma once
// Keys, typed characters, the axes "Horizontal" and "Vertical", virtual buttons
// ("Fire2") and pointers. The window or the script feeds events at any time;
// they take effect at the start of the next frame, so that "pressed this frame"
// means the same thing headless and windowed.
//
// Key names: "A".."Z", "0".."9", "Space", "Escape", "Return", "Left", "Right",
// "Up", "Down", "F1".."F12", "Tab", "Backspace", "Alt" (either; it holds "Fire2" too).
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace zd {

struct Pointer {
    int id = 0;
    vec2 position{0};  // pixels, origin top-left
    bool down = false;
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
};

class Input : public Service {
public:
    // --- feeding (window, script, tests) ---
    void key_down(std::string_view key);
    void key_up(std::string_view key);
    void type_text(std::string_view text);
    // Holds an axis at a value (on-screen joystick, script "axis"); 0 releases it.
    void set_axis(std::string_view axis, float value);
    void set_button(std::string_view button, bool down);
    void pointer_down(int id, vec2 position);
    void pointer_move(int id, vec2 position);
    void pointer_up(int id, vec2 position);

    // --- this frame ---
    bool key(std::string_view k) const { return held_.count(std::string(k)) > 0; }
    bool key_pressed(std::string_view k) const { return pressed_.count(std::string(k)) > 0; }
    bool key_released(std::string_view k) const { return released_.count(std::string(k)) > 0; }
    bool any_key_pressed() const { return !pressed_.empty(); }
    const std::string& typed() const { return typed_; }
    // Keyboard (A/D or arrows; W/S or arrows) plus the held value, clamped to -1..1.
    float axis(std::string_view axis) const;
    bool button(std::string_view b) const { return buttons_held_.count(std::string(b)) > 0; }
    bool button_pressed(std::string_view b) const { return buttons_pressed_.count(std::string(b)) > 0; }
    bool button_released(std::string_view b) const { return buttons_released_.count(std::string(b)) > 0; }
    const std::vector<Pointer>& pointers() const { return pointers_; }
    const Pointer* pointer(int id) const;

    void begin_frame(World&) override;

    // One fed event, as queued until the next frame applies it.
    struct Event {
        enum Kind { KeyDown, KeyUp, Text, Axis, ButtonDown, ButtonUp, PtrDown, PtrMove, PtrUp } kind;
        std::string name;
        float value = 0;
        int id = 0;
        vec2 pos{0};
    };
    // The events fed since the last frame began, in order (the recorder reads them).
    const std::vector<Event>& pending() const { return queue_; }

private:
    std::vector<Event> queue_;
    std::unordered_set<std::string> held_, pressed_, released_;
    std::unordered_set<std::string> buttons_held_, buttons_pressed_, buttons_released_;
    std::unordered_map<std::string, float> axes_;
    std::string typed_;
    std::vector<Pointer> pointers_;
};

}  // namespace zd
