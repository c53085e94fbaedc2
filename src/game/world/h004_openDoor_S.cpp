#include "game/world/h004_openDoor_S.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"
#include "engine/trace/log.h"
#include "engine/ui/ui_system.h"

namespace zd::game {

namespace {

bool is_part(const Collider& c) {
    const Object& o = c.object();
    return o.compare_tag("DOOR") || o.compare_tag("DRAWER");
}

char first_digit(std::size_t n) { return std::to_string(n)[0]; }

// A label is easy to hit with a finger even when it stands far away.
constexpr float kMinTapDp = 48;

}  // namespace

void h004_openDoor_S::on_first_active() {
    triggerCollider = object().local_scale();
    half = object().local_scale() * 0.5f;
}

vec3 h004_openDoor_S::parent_position() const {
    const Object* p = object().parent();
    return p ? p->position() : object().position();
}

Sequence h004_openDoor_S::waitMoveCheck(float waitTime) {
    parentNowPosition = parent_position();
    co_await wait(waitTime);
    parentLastPosition = parentNowPosition;
    colliderOn = true;
}

template <class Wanted>
std::vector<Collider*> h004_openDoor_S::parts_in_box(bool pass_first, Wanted wanted,
                                                     std::size_t most) const {
    PhysicsWorld* physics = world().service<PhysicsWorld>();
    if (!physics) return {};
    const vec3 at = object().position();
    std::vector<Collider*> out;
    bool passed = !pass_first;
    // Only wanted parts need the exact test, and whatever comes before the first touch.
    for (Collider* c : physics->box_candidates(at, half)) {
        if (passed && !(is_part(*c) && wanted(*c))) continue;
        if (!physics->box_touches(at, half, *c)) continue;
        if (!passed) {
            passed = true;
            continue;
        }
        out.push_back(c);
        if (out.size() == most) break;
    }
    return out;
}

std::vector<Collider*> h004_openDoor_S::parts_in_box(bool pass_first) const {
    return parts_in_box(pass_first, [](const Collider&) { return true; }, SIZE_MAX);
}

void h004_openDoor_S::on_frame() {
    read_keys();
    read_taps();
    if (colliderOn) {
        colliderOn = false;
        start_sequence(waitMoveCheck(kSampleWindow), "waitMoveCheck");
    }
    dis = glm::distance(parentNowPosition, parentLastPosition);
    // Standing still keeps the labels: the box is only asked while walking.
    if (dis <= kMovingDistance) return;
    // The first collider found is passed over: the walk away from the last
    // door ends the labels even while that door still brushes the box.
    if (parts_in_box(true, [](const Collider&) { return true; }, 1).empty()) remove_labels();
}

void h004_openDoor_S::on_trigger_stay(Collider& other) {
    if (on && dis > kMovingDistance) build_labels();
    if (is_part(other) && dis > kMovingDistance) refresh();
}

void h004_openDoor_S::read_keys() {
    const Input* in = world().service<Input>();
    if (!in) return;
    const bool shifted = in->button("Fire2");
    char c = in->typed().empty() ? '\0' : in->typed()[0];
    // Some systems type nothing for a digit while Fire2's key (Alt) is held:
    // the digit's key stands for it then.
    for (char d = '0'; !c && shifted && d <= '9'; ++d)
        if (in->key_pressed(std::string(1, d))) c = d;
    if (!c) return;
    for (std::size_t i = 0; i < allDoor.size(); ++i) {
        if (!shifted) {
            if (i <= 8 && c == first_digit(i + 1)) toggle(i);
        } else if (c == first_digit(i)) {
            // Only the leading digit is compared, so 10, 11, ... answer to "1" too.
            if (i + 9 < allDoor.size())
                toggle(i + 9);
            else
                log_info("Out of range");
        }
    }
}

void h004_openDoor_S::read_taps() {
    const Input* in = world().service<Input>();
    if (!in || keyNumbers.empty()) return;
    // Labels are placed on screen only for a finger that came down this frame.
    if (std::none_of(in->pointers().begin(), in->pointers().end(), [](const Pointer& p) { return p.pressed; }))
        return;
    const Camera* cam = active_camera(world());
    const Screen* screen = world().service<Screen>();
    if (!cam || !screen) return;
    const UiSystem* ui = world().service<UiSystem>();
    const float min_half = kMinTapDp * screen->dpi_scale * 0.5f;
    for (const Pointer& p : in->pointers()) {
        if (!p.pressed) continue;
        if (ui && ui->hit_test(p.position)) continue;  // the on-screen controls take it
        // The nearest label under the finger, so close labels do not both flip.
        std::size_t best = keyNumbers.size();
        float best_d = 0;
        for (std::size_t i = 0; i < keyNumbers.size(); ++i) {
            const Object* label = keyNumbers[i].try_get();
            if (!label || !label->active_in_hierarchy()) continue;
            const TextMesh* text = label->get_component_in_children<TextMesh>();
            if (!text) continue;
            auto place = place_text(*text, *cam, screen->width, screen->height);
            if (!place) continue;
            vec2 d = glm::abs(p.position - place->centre);
            if (d.x > std::max(place->width * 0.5f, min_half) || d.y > std::max(place->height * 0.5f, min_half))
                continue;
            float dist = glm::length(d);
            if (best == keyNumbers.size() || dist < best_d) {
                best = i;
                best_d = dist;
            }
        }
        if (best < keyNumbers.size()) toggle(best);
    }
}

void h004_openDoor_S::toggle(std::size_t index) {
    Object* part = index < allDoor.size() ? allDoor[index].try_get() : nullptr;
    if (!part) return;
    part->send_message("sandAnimOpen");
    part->send_message("sandAnimOn", Arg{true});
}

void h004_openDoor_S::build_labels() {
    std::vector<Collider*> found = parts_in_box(false);
    keyCount = 0;
    allCount = 0;
    for (const Collider* c : found)
        if (is_part(*c)) {
            ++keyCount;
            on = false;
        }
    // The old labels are left to remove_labels: a rebuild always follows one.
    keyNumbers.assign(static_cast<std::size_t>(keyCount), ObjectRef{});
    allDoor.assign(static_cast<std::size_t>(keyCount), ObjectRef{});
    const Object* tmpl = keyNumberP.try_get();
    for (Collider* c : found) {
        if (!is_part(*c)) continue;
        Object& part = c->object();
        const auto n = static_cast<std::size_t>(allCount);
        allDoor[n] = &part;
        if (tmpl) {
            Object* label = world().instantiate(*tmpl, &part, part.position(), part.rotation());
            keyNumbers[n] = label;
            const BoxCollider* box = part.get_component<BoxCollider>();
            vec3 centre = box ? box->center.get() : vec3(0), size = box ? box->size.get() : vec3(0);
            label->set_local_position({centre.x + size.x * 0.5f, centre.y, centre.z});
            if (TextMesh* text = label->get_component_in_children<TextMesh>(true))
                text->text = std::to_string(allCount + 1);
            label->set_active(true);
        }
        ++allCount;
    }
}

void h004_openDoor_S::refresh() {
    // A part touching the box that has no label yet; labelled ones need no
    // touch test.
    const bool fresh = !parts_in_box(false, [&](const Collider& c) {
        return std::none_of(allDoor.begin(), allDoor.end(), [&](const ObjectRef& r) { return r == &c.object(); });
    }, 1).empty();
    if (!fresh) return;
    remove_labels();
    on = true;
    build_labels();
}

void h004_openDoor_S::remove_labels() {
    for (std::size_t i = 0; i < keyNumbers.size(); ++i) {
        if (Object* label = keyNumbers[i].try_get()) world().destroy(label);
        keyNumbers[i].reset();
        if (i < allDoor.size()) allDoor[i].reset();
        on = true;
    }
}

}  // namespace zd::game
