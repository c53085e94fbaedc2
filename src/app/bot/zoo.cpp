#include "app/bot/zoo.h"

#include "engine/object/object.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"

namespace zd::app::bot {

namespace {
// Stations the story hands over to that are still empty places: once one is
// open with nothing to walk into, the bot ends its run there with the line.
struct Unbuilt {
    const char* path;
    const char* line;
};
constexpr Unbuilt kUnbuilt[] = {
    {"/Chapter3/Stations/Crocodile_Pond/Crocodile_Station",
     "chapter 3 played as far as it goes: the train ride is over and the crocodile pond is not in "
     "the game yet"},
};
}  // namespace

std::string zoo_stop_line(const World& world) {
    for (const Unbuilt& u : kUnbuilt) {
        Object* task = world.find(u.path);
        if (!task || !task->active_in_hierarchy()) continue;
        // A station there (a trigger to walk into) means the story goes on.
        bool open = false;
        for (Collider* c : task->get_components_in_children<Collider>())
            if (c->isTrigger && c->active_and_enabled()) open = true;
        if (!open) return u.line;
    }
    return {};
}

}  // namespace zd::app::bot
