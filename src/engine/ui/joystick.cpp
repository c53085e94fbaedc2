/*
 * Turns the pointer's offset from the pad's centre into two input axes and moves the optional knob
 * along. Both steer and release store value_ first and then call publish, which copies it to the
 * Input service if there is one.
 */
#include "engine/ui/joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace zd {

void Joystick::describe(ClassBuilder<Joystick>& c) {
    c.inherit("Selectable")
        .field("knob", &Joystick::knob)
        .field("deadZone", &Joystick::deadZone)
        .field("horizontalAxis", &Joystick::horizontalAxis)
        .field("verticalAxis", &Joystick::verticalAxis);
}

void Joystick::steer(vec2 at, const ScreenRect& rect) {
    float radius = std::max(1.0f, std::min(rect.w, rect.h) * 0.5f);
    vec2 d = (at - rect.centre()) / radius;
    float len = glm::length(d);
    // Past the rim only the direction counts. len keeps the length from before this scaling, which
    // the dead zone test then uses.
    if (len > 1) d /= len;
    if (len < deadZone) d = vec2(0);
    // Screen y grows downwards; the vertical axis grows upwards.
    value_ = {d.x, -d.y};
    publish();
    if (Object* k = knob.try_get()) {
        // The rest position is read once, before the first move; reading it later would take a
        // displaced knob for the centre.
        if (!knob_rest_known_) {
            knob_rest_ = vec2(k->local_position());
            knob_rest_known_ = true;
        }
        // UI offsets are reference pixels; the pad's own size is a fair scale.
        vec3 p = k->local_position();
        // On a 200 by 160 pad the radius is 80, so a pointer 40 right of centre gives 0.5 and
        // shifts the knob by 20.
        p.x = knob_rest_.x + d.x * radius * 0.5f;
        p.y = knob_rest_.y + d.y * radius * 0.5f;
        k->set_local_position(p);
    }
}

void Joystick::release() {
    // A pad already at rest and not held must not write zeros over the axes when it is disabled.
    if (value_ == vec2(0) && !held_) return;
    value_ = vec2(0);
    publish();
    if (Object* k = knob.try_get(); k && knob_rest_known_) {
        vec3 p = k->local_position();
        p.x = knob_rest_.x;
        p.y = knob_rest_.y;
        k->set_local_position(p);
    }
}

void Joystick::publish() {
    if (Input* input = world().service<Input>()) {
        input->set_axis(horizontalAxis, value_.x);
        input->set_axis(verticalAxis, value_.y);
    }
}

}  // namespace zd
