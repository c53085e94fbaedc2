#pragma once
// The UI's pointer handling. Each frame, after Input has applied its events
// (add Input before this service), presses are hit-tested against the UI in
// drawing order and dispatched as down / drag / up / click to the control
// under them: the topmost active element that catches the pointer, handed up
// to its nearest control. It runs at time scale 0 too.
//
// A control's touch target is its drawn rect grown to at least 48 dp
// (48 x Screen::dpi_scale pixels) around its centre; the drawn rect stays.
//
// It holds the current selection: the control a pointer last went down on
// (pressing anything else clears it). The script runner's press / down / up
// go through Input like a real pointer, at the control's centre.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/signal.h"
#include "engine/ui/ui_types.h"

namespace zd {

class Button;
class Canvas;
class Dropdown;
class Selectable;

// The outcome of a scripted action: ok, or why it could not act.
struct UiResult {
    bool ok = true;
    std::string reason;
    explicit operator bool() const { return ok; }
    static UiResult fail(std::string why) { return {false, std::move(why)}; }
};

class UiSystem : public Service {
  public:
    static constexpr float kMinTouchDp = 48;

    explicit UiSystem(World& world) : world_(world) {}

    void begin_frame(World&) override;

    // Told of every pointer that goes down on an interactable control, in the
    // frame it goes down (the sound that answers a touch).
    UiSignal<Selectable&> pressed;

    // --- selection ---
    Object* selected() const { return selected_.try_get(); }
    void set_selected(Object* obj) { selected_ = obj; }

    // --- hit testing, in drawing order ---
    // The topmost element that catches the pointer at p; nullptr over nothing.
    Object* hit_test(vec2 p) const;
    // The control that a press at p goes to (enabled, active; maybe not interactable).
    Selectable* control_at(vec2 p) const;
    // The same over nodes that collect_ui_nodes gave for the world as it is
    // (one walk for many questions while nothing changes).
    Selectable* control_at(vec2 p, const std::vector<UiNode>& nodes) const;
    // Where a control's press lands: the centre of its drawn rect.
    static vec2 press_point(const Object& obj);
    // The same from obj's node among nodes collect_ui_nodes gave for the
    // world as it is (a node is laid out as layout_of lays out its object).
    static vec2 press_point(const Object& obj, const std::vector<UiNode>& nodes);

    // --- scripted pointer, through Input ---
    // Down at the centre now and up a frame later: a full click over two frames.
    UiResult press(Object& obj);
    // Down at a screen point now and up a frame later, whatever lies there
    // (a tap on something in the world, such as a door's label).
    UiResult tap(vec2 at);
    // offset: where the pointer sits, in pixels from the control's centre
    // (a recorded press off centre, a joystick pushed aside).
    UiResult pointer_down(Object& obj, vec2 offset = vec2(0));  // held until pointer_up
    UiResult pointer_drag(Object& obj, vec2 offset);             // moves a held pointer
    UiResult pointer_up(Object& obj, std::optional<vec2> offset = std::nullopt);  // where it comes up
    UiResult slide(Object& obj, float value);  // a slider or scrollbar
    UiResult choose(Object& obj, int index);   // a dropdown's option
    // The first active, interactable button with a binding to op on a target
    // carrying cls (or naming cls as the binding's component).
    Object* find_bound_button(std::string_view cls, std::string_view op) const;

    // --- the buttons, kept as they come and go ---
    // Every button in depth-first order (as World::find_components lists
    // them): those on objects active in the hierarchy, or all of them.
    std::vector<Button*> buttons(bool include_inactive = false);
    void buttons(std::vector<Button*>& out, bool include_inactive);  // the same, into out
    // The live ones among them (active and enabled), in the same order. The
    // list is kept while no button goes live or stops being live (buttons
    // tell, see button_live_changed) and their order holds; a press or
    // anything else that may change it asks again.
    const std::vector<Button*>& live_buttons();

    // --- used by the controls ---
    void add_button(Button& b);
    void button_live_changed() { live_fresh_ = false; }
    void add_canvas(Canvas& c);
    void remove_canvas(Canvas& c);
    std::vector<Canvas*> canvases() const;
    void canvases(std::vector<Canvas*>& out) const;  // the same, into out
    // The last drawing order of canvases worked out (sorted_canvases), with
    // what it came from: used again while none of that changed.
    struct CanvasOrder {
        std::uint64_t shape = 0;  // the world's shape version then
        bool filled = false;
        std::vector<Canvas*> from;         // the canvases that sort alone, as listed
        std::vector<std::int32_t> orders;  // their sortOrder
        std::vector<Canvas*> sorted;
    };
    CanvasOrder& canvas_order() const { return canvas_order_; }
    UiShapeMemo& shape_memo() const { return shape_memo_; }
    void set_open_dropdown(Dropdown* d);
    Dropdown* open_dropdown() const;

  private:
    struct Press {
        CompRef<Selectable> control;
        CompRef<Dropdown> list;  // a press on an open list's option
        int item = -1;
    };
    struct Hit {
        Object* object = nullptr;
        Selectable* control = nullptr;
    };
    Hit hit(const std::vector<UiNode>& nodes, vec2 p) const;
    int list_item_at(vec2 p) const;
    void on_press(int id, vec2 p);
    void on_drag(int id, vec2 p);
    void on_release(int id, vec2 p);
    UiResult check_reachable(Object& obj, Selectable*& out, vec2 offset = vec2(0)) const;
    float min_touch_px() const;

    void sort_buttons();
    void refresh_buttons();  // the whole list, scanned once and kept in order

    World& world_;
    bool scanned_ = false;
    std::vector<CompRef<Button>> buttons_;  // in depth-first order once sorted
    bool buttons_scanned_ = false;
    bool buttons_sorted_ = true;
    std::uint64_t buttons_order_ = 0;  // the world's order version they were sorted at
    std::size_t dead_buttons_ = 0;
    std::vector<Button*> live_;  // live_buttons(), while live_fresh_
    bool live_fresh_ = false;
    std::vector<CompRef<Canvas>> canvases_;
    mutable CanvasOrder canvas_order_;
    mutable UiShapeMemo shape_memo_;
    ObjectRef selected_;
    CompRef<Dropdown> open_;
    std::unordered_map<int, Press> presses_;
    std::unordered_map<int, vec2> last_pos_;
    // Scripted pointers: ups to send once their down has been applied, and
    // pointers held by "down" until "up".
    struct Scripted {
        int id;
        vec2 at;
        ObjectRef obj;  // held ones only
    };
    void forget_dead_holds();
    std::vector<Scripted> pending_ups_;
    std::unordered_map<const Object*, Scripted> held_;
    int next_pointer_ = 1000;
};

}  // namespace zd
