/*
 * Turns pointer events into button clicks and queues the rects and labels to draw. begin_frame
 * must run before the frame's widget calls: it empties the queue, restarts the button ids and
 * updates one track per pointer. Each button call then claims or checks those tracks.
 */
#include "engine/ui/gui.h"

#include "engine/input/input.h"

namespace zd {

void Gui::begin_frame(World&) {
    commands_.clear();
    next_id_ = 0;
    // A released track lives through one frame of widget calls so its button can see the release;
    // it goes here, before new events are read.
    std::erase_if(tracks_, [](const auto& t) { return t.second.released_now; });
    for (auto& [id, t] : tracks_) t.pressed_now = false;
    Input* in = world_.service<Input>();
    if (!in) return;
    for (const Pointer& p : in->pointers()) {
        if (p.pressed) tracks_[p.id] = Track{p.position, p.position, -1, true, false};
        auto it = tracks_.find(p.id);
        if (it == tracks_.end()) continue;
        it->second.at = p.position;
        it->second.released_now = p.released;
    }
}

bool Gui::button(const ScreenRect& rect, std::string_view text) {
    // Ids are call order, so a press stays with its button only while the same buttons are called
    // before it each frame.
    int id = next_id_++;
    bool held = false, clicked = false;
    for (auto& [pid, t] : tracks_) {
        // Only a fresh, unclaimed press is taken; sliding onto a button later does not claim it.
        if (t.pressed_now && t.hot < 0 && rect.contains(t.press_at)) t.hot = id;
        if (t.hot != id) continue;
        held = !t.released_now;
        if (t.released_now && rect.contains(t.at)) clicked = true;
    }
    commands_.push_back({UiDrawItem::Rect, rect, held ? held_colour : button_colour});
    commands_.back().clip = rect;
    add_label(rect, text, TextAlign::Center);
    return clicked;
}

void Gui::label(const ScreenRect& rect, std::string_view text) {
    add_label(rect, text, TextAlign::TopLeft);
}

void Gui::box(const ScreenRect& rect, std::string_view text) {
    commands_.push_back({UiDrawItem::Rect, rect, box_colour});
    commands_.back().clip = rect;
    if (!text.empty()) add_label(rect, text, TextAlign::Top);
}

void Gui::add_label(const ScreenRect& rect, std::string_view text, TextAlign align) {
    if (text.empty()) return;
    UiDrawItem d;
    d.kind = UiDrawItem::Label;
    d.rect = rect;
    d.colour = text_colour;
    d.text = std::string(text);
    d.font_size = font_size;
    d.align = align;
    d.clip = rect;
    commands_.push_back(std::move(d));
}

}  // namespace zd
