/*
 * Asks for the sum of two numbers and runs a stored callback only when the typed answer is right.
 * build_parental_gate() makes the object tree and ties the pad's buttons to Digit(), Erase(),
 * Done() and Cancel(). ask() keeps the callback and shows the modal; the digits gather in typed_
 * until Done() compares them with a_ + b_. Every way out goes through close(), which drops the
 * callback, and while open_ is false the button handlers do nothing.
 */
#include "game/settings/Parental_Gate.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace zd::game {

namespace {

// Above the rating dialog, which may hand its link over to the gate.
constexpr int kSortOrder = 1001;

// The index is the number, so the order matters and a new word may only be added at the end.
constexpr const char* kWords[] = {
    "zero",     "one",     "two",     "three",     "four",     "five",     "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};

const Colour kInk{0.2f, 0.3f, 0.55f, 1};
const Colour kKey{0.3f, 0.55f, 0.85f, 1};

}  // namespace

// Both bounds are checked before the table is indexed: 20 gives "twenty", while 21 and -1 come
// back as "21" and "-1".
std::string number_in_words(int n) {
    if (n >= 0 && n < int(std::size(kWords))) return kWords[n];
    return std::to_string(n);
}

void Parental_Gate::describe(ClassBuilder<Parental_Gate>& c) {
    c.field("modal", &Parental_Gate::modal)
        .field("question", &Parental_Gate::question)
        .field("entry", &Parental_Gate::entry)
        .field("feedback", &Parental_Gate::feedback)
        .op("Digit", &Parental_Gate::Digit)
        .op("Erase", &Parental_Gate::Erase)
        .op("Done", &Parental_Gate::Done)
        .op("Cancel", &Parental_Gate::Cancel);
}

void Parental_Gate::on_created() {
    // The first gate created keeps the place; a later one leaves Instance alone.
    if (!Instance) Instance = this;
}

void Parental_Gate::on_destroyed() {
    // Only the registered gate clears the pointer, so destroying a spare one doesn't unregister
    // the gate in use.
    if (Instance == this) Instance = nullptr;
}

// Asking again while the gate is open replaces the waiting callback, which then never runs, and
// starts the count of wrong answers afresh.
void Parental_Gate::ask(std::function<void()> passed) {
    passed_ = std::move(passed);
    open_ = true;
    wrong_ = 0;
    if (Text* t = feedback.get()) t->set_text("");
    new_question();
    modal.set_active(true);
}

void Parental_Gate::new_question() {
    Random& rng = world().random();
    // The upper bound of range() is exclusive, hence the + 1. Sums run from 2 + 2 = 4 to 12 + 12 =
    // 24, so two digits are enough for a right answer.
    a_ = rng.range(kLowest, kHighest + 1);
    b_ = rng.range(kLowest, kHighest + 1);
    typed_.clear();
    show_typed();
    if (Text* t = question.get())
        t->set_text("What is " + number_in_words(a_) + " plus " + number_in_words(b_) + "?");
}

void Parental_Gate::show_typed() {
    if (Text* t = entry.get()) t->set_text(typed_);
}

void Parental_Gate::Digit(std::int32_t d) {
    // The length limit also protects Done(): with at most three digits the largest entry is 999,
    // which std::stoi can always hold.
    if (!open_ || d < 0 || d > 9 || typed_.size() >= kMaxDigits) return;
    typed_ += char('0' + d);
    show_typed();
}

void Parental_Gate::Erase() {
    if (!open_ || typed_.empty()) return;
    typed_.pop_back();
    show_typed();
}

void Parental_Gate::Done() {
    if (!open_ || typed_.empty()) return;  // nothing typed is no answer
    // std::stoi throws on an empty string, which the check above rules out. Leading zeros don't
    // matter: "012" counts as 12.
    if (std::stoi(typed_) == a_ + b_) {
        // The callback is moved out first because close() clears passed_. It runs after close(),
        // so it finds the gate shut and may even call ask() again without having its new question
        // closed behind it.
        std::function<void()> passed = std::move(passed_);
        close();
        if (passed) passed();
        return;
    }
    // The count goes up before the test: wrong answers one and two go on to a new question, and
    // the third makes 3 >= kTries and closes without calling back.
    if (++wrong_ >= kTries) {
        close();
        return;
    }
    if (Text* t = feedback.get()) t->set_text("Not quite. Try this one.");
    new_question();
}

void Parental_Gate::Cancel() {
    if (open_) close();
}

// Shared by a right answer, the last wrong one and Cancel(). Dropping passed_ also frees whatever
// the callback had captured.
void Parental_Gate::close() {
    open_ = false;
    passed_ = nullptr;
    typed_.clear();
    show_typed();
    modal.set_active(false);
}

Object* build_parental_gate(World& world) {
    // Built whole before it comes to life, so that the hidden modal starts hidden.
    Object* root = world.create_unborn("ParentalGate");
    world.mark_persistent(root);
    root->add_component<Canvas>()->sortOrder = kSortOrder;
    auto* gate = root->add_component<Parental_Gate>();

    Object* modal = world.create_object("Modal", root);
    // Only the modal is switched off. The root with the gate component stays active, and ask() and
    // close() toggle just this child.
    modal->set_active(false);
    modal->add_component<UiRect>()->stretch();
    modal->add_component<UiImage>()->color = {0.05f, 0.1f, 0.2f, 0.6f};
    gate->modal = modal;

    const vec2 panel_size{980, 560};
    Object* panel = world.create_object("Panel", modal);
    place(*panel, {0, 0}, panel_size);
    panel->add_component<UiImage>()->sprite =
        rounded_sprite("gate/panel", {1.0f, 0.97f, 0.88f, 1}, 0.08f, panel_size);

    // The question on the left, the number pad on the right.
    const float left = -240;
    Object* title = world.create_object("Title", panel);
    place(*title, {left, -200}, {440, 60});
    add_label(*title, "For grown-ups", 44, kInk);

    Object* q = world.create_object("Question", panel);
    place(*q, {left, -105}, {440, 110});
    gate->question = add_label(*q, "", 40, {0.25f, 0.25f, 0.3f, 1});

    Object* box = world.create_object("Entry", panel);
    place(*box, {left, 20}, {260, 96});
    box->add_component<UiImage>()->sprite =
        rounded_sprite("gate/entry", {1, 1, 1, 1}, 0.2f, {260, 96});
    Object* digits = world.create_object("Digits", box);
    digits->add_component<UiRect>()->stretch();
    gate->entry = add_label(*digits, "", 60, kInk);

    Object* fb = world.create_object("Feedback", panel);
    place(*fb, {left, 105}, {440, 50});
    gate->feedback = add_label(*fb, "", 28, {0.75f, 0.3f, 0.15f, 1});

    CompRef<Parental_Gate> self = gate;
    // Turns a member function into a click handler. The handler holds a handle to the gate, so a
    // click after the gate is gone does nothing.
    auto on = [self](void (Parental_Gate::*op)()) {
        return [self, op] {
            if (Parental_Gate* g = self.try_get()) (g->*op)();
        };
    };
    Button* cancel = add_button(
        world, *panel, "Cancel", {left, 195}, {260, 84},
        rounded_sprite("gate/cancel", {0.55f, 0.57f, 0.62f, 1}, 0.45f, {260, 84}), "Cancel", 34);
    cancel->clicked.add(on(&Parental_Gate::Cancel));

    Object* pad = world.create_object("Pad", panel);
    place(*pad, {250, 0}, {360, 440});
    const vec2 key{110, 92};
    // Columns 0 to 2 give x = -120, 0, 120 and rows 0 to 3 give y = -165, -60, 45, 150. With keys
    // of 110 by 92, that leaves gaps of 10 across and 13 down.
    auto key_at = [&](int col, int row) { return vec2{-120 + 120 * col, -165 + 105 * row}; };
    auto key_look = rounded_sprite("gate/key", kKey, 0.3f, key);
    for (int d = 0; d <= 9; ++d) {
        // Digits 1 to 9 fill three rows from the top left: 7 gives column 6 % 3 = 0 and row 6 / 3
        // = 2. Zero sits in the middle of the last row, leaving columns 0 and 2 there for Erase
        // and Done.
        int col = d == 0 ? 1 : (d - 1) % 3, row = d == 0 ? 3 : (d - 1) / 3;
        Button* b = add_button(world, *pad, "Key" + std::to_string(d), key_at(col, row), key,
                               key_look, std::to_string(d), 46);
        // d is captured by value, so each key keeps its own digit after the loop has moved on.
        b->clicked.add([self, d] {
            if (Parental_Gate* g = self.try_get()) g->Digit(d);
        });
    }
    Button* erase = add_button(world, *pad, "Erase", key_at(0, 3), key,
                               rounded_sprite("gate/erase", {1.0f, 0.6f, 0.15f, 1}, 0.3f, key), "");
    Object* arrow = world.create_object("Icon", &erase->object());
    arrow->add_component<UiRect>()->stretch({30, 22}, {-30, -22});
    arrow->add_component<UiImage>()->sprite =
        icon_sprite("gate/erase_icon", SpriteIcon::ArrowLeft, {1, 1, 1, 1});
    erase->clicked.add(on(&Parental_Gate::Erase));
    Button* done = add_button(world, *pad, "Done", key_at(2, 3), key,
                              rounded_sprite("gate/done", {0.2f, 0.72f, 0.35f, 1}, 0.3f, key), "");
    Object* check = world.create_object("Icon", &done->object());
    check->add_component<UiRect>()->stretch({28, 20}, {-28, -20});
    check->add_component<UiImage>()->sprite =
        icon_sprite("gate/done_icon", SpriteIcon::Check, {1, 1, 1, 1});
    done->clicked.add(on(&Parental_Gate::Done));

    world.bring_to_life(root);
    return root;
}

}  // namespace zd::game
