/*
 * Builds one JSON snapshot of the running world and returns it as text. The UI nodes are collected
 * once and each control is tested against that same list; the walking hint, the clock and the
 * stored progress follow. A part whose service or object is absent is left out, except the buttons
 * array, which is then empty.
 */
#include "app/run/page_guide.h"

#include <nlohmann/json.hpp>

#include "app/bot/stick.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/joystick.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/visibility.h"

namespace zd::app {

std::string page_guide(World& world, const std::string& walk_to) {
    nlohmann::json out;
    const Screen* screen = world.service<Screen>();
    const UiSystem* ui = world.service<UiSystem>();
    // Rects are divided by the screen's scale to get CSS pixels: at a scale of 2, x 200 becomes
    // 100. With no screen or a scale of zero, 1 is used.
    const float ratio = screen && screen->dpi_scale > 0 ? screen->dpi_scale : 1.0f;
    auto css = [ratio](const ScreenRect& r) {
        return nlohmann::json{
            {"x", r.x / ratio}, {"y", r.y / ratio}, {"w", r.w / ratio}, {"h", r.h / ratio}};
    };
    out["buttons"] = nlohmann::json::array();
    if (ui && screen) {
        const std::vector<UiNode> nodes = collect_ui_nodes(world);
        for (const UiNode& n : nodes) {
            auto* control = n.object->get_component<Selectable>();
            if (!control || !control->is_interactable() || n.alpha < 0.05f) continue;
            // Only what a tap at its centre reaches.
            if (ui->control_at(n.frame.rect.centre(), nodes) != control) continue;
            if (!ui_visibility(world, *n.object, &nodes)) continue;
            nlohmann::json b = css(n.frame.rect);
            b["path"] = n.object->path();
            // The stick has passed the same reach tests as a button, but gets its own entry,
            // without a label.
            if (dynamic_cast<Joystick*>(control)) {
                out["stick"] = b;
                continue;
            }
            const Text* label = n.object->get_component_in_children<Text>();
            b["label"] = label ? label->text() : "";
            out["buttons"].push_back(std::move(b));
        }
    }
    Object* player = world.find_with_tag("Player");
    Object* target = walk_to.empty() ? nullptr : world.find(walk_to);
    if (player && target) {
        const vec3 from = player->position();
        vec3 dir = bot::next_waypoint(world, from, target->position()) - from;
        const vec2 push = bot::stick_towards(world, *player, dir);
        // Straight level distance, not the length of the route: an offset of (3, 5, 4) gives 5
        // metres.
        vec3 apart = target->position() - from;
        apart.y = 0;
        out["walk"] = {{"push", {push.x, push.y}}, {"metres", glm::length(apart)}};
    }
    out["time"] = world.time().real;
    if (auto* store = world.service<SettingsStore>())
        out["store"] = {{"Level", store->get_int("Level")}, {"Player", store->get_int("Player")}};
    return out.dump();
}

}  // namespace zd::app
