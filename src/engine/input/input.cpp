/*
 * Turns fed events into input state that holds still for a whole frame. The feeding calls only
 * append to one queue; begin_frame wipes the previous frame's edges, then applies the queue in the
 * order it was fed, and the queries read the result. Held keys, buttons and axis values carry over
 * between frames, while presses, releases and typed text last one.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace zd {

void Input::key_down(std::string_view k) { queue_.push_back({Event::KeyDown, std::string(k)}); }
void Input::key_up(std::string_view k) { queue_.push_back({Event::KeyUp, std::string(k)}); }
void Input::type_text(std::string_view t) { queue_.push_back({Event::Text, std::string(t)}); }
void Input::set_axis(std::string_view a, float v) { queue_.push_back({Event::Axis, std::string(a), v}); }
void Input::set_button(std::string_view b, bool down) {
    queue_.push_back({down ? Event::ButtonDown : Event::ButtonUp, std::string(b)});
}
void Input::pointer_down(int id, vec2 p) { queue_.push_back({Event::PtrDown, {}, 0, id, p}); }
void Input::pointer_move(int id, vec2 p) { queue_.push_back({Event::PtrMove, {}, 0, id, p}); }
void Input::pointer_up(int id, vec2 p) { queue_.push_back({Event::PtrUp, {}, 0, id, p}); }

// The result points into pointers_, so it holds only until the next begin_frame, which may erase
// or add entries; nullptr when the id has no entry.
const Pointer* Input::pointer(int id) const {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

// Opposite keys cancel, and the fed value is added before the clamp: D with a fed 0.5 gives 1.5,
// cut to 1, while A with 0.5 gives -0.5.
float Input::axis(std::string_view a) const {
    float v = 0;
    if (a == "Horizontal") {
        if (key("D") || key("Right")) v += 1;
        if (key("A") || key("Left")) v -= 1;
    } else if (a == "Vertical") {
        if (key("W") || key("Up")) v += 1;
        if (key("S") || key("Down")) v -= 1;
    }
    auto it = axes_.find(std::string(a));
    if (it != axes_.end()) v += it->second;
    return std::clamp(v, -1.0f, 1.0f);
}

namespace {
// Keys that hold a virtual button as well, as the on-screen control does.
struct KeyButton {
    std::string_view key, button;
};
constexpr KeyButton kKeyButtons[] = {{"Alt", "Fire2"}};
}  // namespace

void Input::begin_frame(World&) {
    pressed_.clear();
    released_.clear();
    buttons_pressed_.clear();
    buttons_released_.clear();
    typed_.clear();
    // Pointers that went up last frame are gone now.
    std::erase_if(pointers_, [](const Pointer& p) { return !p.down; });
    for (auto& p : pointers_) p.pressed = p.released = false;

    // From here on pending() is empty, so a reader of this frame's events must look before
    // begin_frame runs.
    auto queue = std::move(queue_);
    queue_.clear();
    for (auto& e : queue) {
        switch (e.kind) {
            case Event::KeyDown:
                // Only a change makes an edge, so a repeated KeyDown for a held key adds no press.
                // Down and up within one frame leave both edges set though key() is false.
                if (held_.insert(e.name).second) pressed_.insert(e.name);
                for (const KeyButton& kb : kKeyButtons)
                    if (kb.key == e.name && buttons_held_.insert(std::string(kb.button)).second)
                        buttons_pressed_.insert(std::string(kb.button));
                break;
            case Event::KeyUp:
                if (held_.erase(e.name)) released_.insert(e.name);
                for (const KeyButton& kb : kKeyButtons)
                    if (kb.key == e.name && buttons_held_.erase(std::string(kb.button)))
                        buttons_released_.insert(std::string(kb.button));
                break;
            case Event::Text: typed_ += e.name; break;
            case Event::Axis:
                if (e.value == 0)
                    axes_.erase(e.name);
                else
                    axes_[e.name] = e.value;
                break;
            case Event::ButtonDown:
                if (buttons_held_.insert(e.name).second) buttons_pressed_.insert(e.name);
                break;
            case Event::ButtonUp:
                if (buttons_held_.erase(e.name)) buttons_released_.insert(e.name);
                break;
            case Event::PtrDown: {
                // A known id is reused: up then down in one frame keeps a single entry, with down
                // true and both edge flags set.
                Pointer* p = nullptr;
                for (auto& q : pointers_)
                    if (q.id == e.id) p = &q;
                if (!p) {
                    pointers_.push_back({e.id});
                    p = &pointers_.back();
                }
                p->position = e.pos;
                p->down = true;
                p->pressed = true;
                break;
            }
            case Event::PtrMove:
                // Moves for an id without an entry are dropped: a pointer exists only from its
                // first down.
                for (auto& q : pointers_)
                    if (q.id == e.id) q.position = e.pos;
                break;
            case Event::PtrUp:
                for (auto& q : pointers_)
                    if (q.id == e.id) {
                        q.position = e.pos;
                        q.down = false;
                        q.released = true;
                    }
                break;
        }
    }
}

}  // namespace zd
