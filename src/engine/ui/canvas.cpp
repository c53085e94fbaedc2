/*
 * Works out how many screen pixels a reference pixel covers, and keeps the UiSystem told of
 * canvases as they are enabled and disabled.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace zd {

ScreenSize screen_size(const World& world) {
    if (const Screen* s = world.service<Screen>())
        return {std::max(1, s->width), std::max(1, s->height)};
    return {};
}

float Canvas::scale_factor(int w, int h) const {
    Scale& l = last_scale_;
    // Compared bit by bit, so even a NaN field matches itself and the factor is not worked out
    // again on every call.
    if (l.filled && l.w == w && l.h == h && std::memcmp(&l.reference, &referenceResolution, sizeof l.reference) == 0 &&
        std::memcmp(&l.match, &matchWidthOrHeight, sizeof l.match) == 0)
        return l.factor;
    l = {referenceResolution, matchWidthOrHeight, w, h, 0, true};
    float rw = referenceResolution.x > 0 ? referenceResolution.x : 1280.0f;
    float rh = referenceResolution.y > 0 ? referenceResolution.y : 720.0f;
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float lw = std::log2(float(std::max(w, 1)) / rw);
    float lh = std::log2(float(std::max(h, 1)) / rh);
    // Blending the logarithms multiplies the two ratios: 2560 x 720 on a 1280 x 720 reference
    // gives lw 1 and lh 0, so a match of 0.5 yields 2^0.5, about 1.41.
    l.factor = std::exp2(lw + (lh - lw) * m);
    return l.factor;
}

ScreenRect Canvas::screen_rect() const {
    ScreenSize s = screen_size(world());
    return {0, 0, float(s.w), float(s.h)};
}

bool Canvas::sorts_alone() const {
    // drawing_order in draw_list.cpp works out this same rule from its plans, so the two must
    // change together.
    return overrideSorting || root_canvas(object()) == this;
}

void Canvas::on_enabled() {
    if (UiSystem* ui = world().service<UiSystem>()) ui->add_canvas(*this);
}

void Canvas::on_disabled() {
    if (UiSystem* ui = world().service<UiSystem>()) ui->remove_canvas(*this);
}

void Canvas::describe(ClassBuilder<Canvas>& c) {
    c.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder)
        .field("overrideSorting", &Canvas::overrideSorting);
}

}  // namespace zd
