#include "app/bot/zoo.h"

#include "engine/object/object.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"

namespace zd::app::bot {

namespace {
// The train task the cure hands over to.
constexpr const char* kTrainTask = "/Chapter3/Stations/Call_Doctor/Train_Task";
}

std::string zoo_stop_line(const World& world) {
    Object* task = world.find(kTrainTask);
    if (!task || !task->active_in_hierarchy()) return {};
    // A station there (a trigger to walk into) means the story goes on.
    for (Collider* c : task->get_components_in_children<Collider>())
        if (c->isTrigger && c->active_and_enabled()) return {};
    return "chapter 3 played as far as it goes: the stag is cured and the zoo train is not in "
           "the game yet";
}

}  // namespace zd::app::bot
