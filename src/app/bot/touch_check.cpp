#include "app/bot/touch_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/visibility.h"

namespace zd::app::bot {

namespace {

constexpr float kStepDp = 0.5f;

// How far from p along dir a tap still reaches control, up to limit pixels.
// The screen's edge stops no finger: one aimed at a button there lands on
// the part that is on screen.
float reach(const UiSystem& ui, const std::vector<UiNode>& nodes, const Selectable& control, vec2 p,
            vec2 dir, float step, float limit, const Screen& screen) {
    float d = 0;
    while (d + step <= limit) {
        vec2 q = p + dir * (d + step);
        if (q.x < 0 || q.y < 0 || q.x >= float(screen.width) || q.y >= float(screen.height))
            return limit;
        if (ui.control_at(q, nodes) != &control) break;
        d += step;
    }
    return d;
}

}  // namespace

void TouchCheck::look(World& world, const std::function<void(const std::string&)>& note) {
    if (++frame_ % kEveryFrames != 0) return;
    const Screen* screen = world.service<Screen>();
    const UiSystem* ui = world.service<UiSystem>();
    if (!screen || !ui) return;
    const float dp = screen->dpi_scale > 0 ? screen->dpi_scale : 1.0f;
    const std::vector<UiNode> nodes = collect_ui_nodes(world);
    for (const UiNode& n : nodes) {
        auto* control = n.object->get_component<Selectable>();
        if (!control || !control->active_and_enabled() || !control->interactable || n.alpha < 0.05f)
            continue;
        const ScreenRect& r = n.frame.rect;
        if (r.w <= 0 || r.h <= 0) continue;
        vec2 c = r.centre();
        // Only what a child can see: the centre on screen, nothing but
        // controls over it (a screen drawn over this one hides it).
        if (c.x < 0 || c.y < 0 || c.x >= float(screen->width) || c.y >= float(screen->height))
            continue;
        const Selectable* at_centre = ui->control_at(c, nodes);
        if (!at_centre || !ui_visibility(world, *n.object, &nodes)) continue;
        const std::string path = n.object->path();
        seen_.insert(path);
        const float step = kStepDp * dp, limit = kMinDp * dp;
        // A neighbour's grown rect over its centre: a tap there is the neighbour's.
        float wide = 0, high = 0;
        if (at_centre == control) {
            wide = reach(*ui, nodes, *control, c, {1, 0}, step, limit, *screen) +
                   reach(*ui, nodes, *control, c, {-1, 0}, step, limit, *screen) + step;
            high = reach(*ui, nodes, *control, c, {0, 1}, step, limit, *screen) +
                   reach(*ui, nodes, *control, c, {0, -1}, step, limit, *screen) + step;
        }
        const float wide_dp = wide / dp, high_dp = high / dp;
        if (wide_dp + kStepDp >= kMinDp && high_dp + kStepDp >= kMinDp) continue;
        if (!told_.insert(path).second) continue;
        char line[256];
        std::snprintf(
            line, sizeof line,
            "touch: %s takes taps over %.0f x %.0f dp (drawn %.0f x %.0f dp), under %.0f dp",
            path.c_str(), std::min(wide_dp, kMinDp), std::min(high_dp, kMinDp), r.w / dp, r.h / dp,
            kMinDp);
        note(line);
    }
}

}  // namespace zd::app::bot
