#include "app/bot/zoo.h"

#include "engine/object/object.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"

namespace zd::app::bot {

namespace {
constexpr const char* kDoctorCall = "/Chapter3/Stations/Call_Doctor";
}

std::string zoo_stop_line(const World& world) {
    Object* call = world.find(kDoctorCall);
    if (!call || !call->active_in_hierarchy()) return {};
    // A station there (a trigger to walk into) means the story goes on.
    for (Collider* c : call->get_components_in_children<Collider>())
        if (c->isTrigger && c->active_and_enabled()) return {};
    return "chapter 3 played as far as it goes: the stag is hurt and the call to the zoo "
           "doctor is not in the game yet";
}

}  // namespace zd::app::bot
