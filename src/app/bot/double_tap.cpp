/*
 * Queues the bot's presses and repeats each one when its countdown, lowered by one on each
 * before_frame() call, runs out. A due tap is dropped unless its object still lives, is visible,
 * and is still the control found at its press point.
 */
#include "app/bot/double_tap.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/visibility.h"

namespace zd::app::bot {

void DoubleTapper::pressed(Object& obj, std::string what) {
    // The upper bound is exclusive, hence the + 1.
    due_.push_back({&obj, random_.range(kMinFrames, kMaxFrames + 1), std::move(what)});
}

void DoubleTapper::before_frame(World& world, UiLook& look,
                                const std::function<void(const std::string&)>& note) {
    auto* ui = world.service<UiSystem>();
    // Taken out first: a second tap is itself no press to tap again.
    std::vector<Due> now;
    // A count of 1 reaches 0 on the next call and is due at once.
    std::erase_if(due_, [&](Due& d) {
        if (--d.frames > 0) return false;
        now.push_back(std::move(d));
        return true;
    });
    for (Due& d : now) {
        Object* obj = d.obj.try_get();
        if (!obj || !ui) continue;
        const std::vector<UiNode>& nodes = look.nodes();
        if (!ui_visibility(world, *obj, &nodes)) continue;
        auto* control = obj->get_component<Selectable>();
        if (!control || ui->control_at(UiSystem::press_point(*obj, nodes), nodes) != control)
            continue;
        if (ui->press(*obj)) note("tap again " + d.what);
    }
}

}  // namespace zd::app::bot
