/*
 * Takes the light's direction from its object's forward axis and finds the light to draw with.
 */
#include "engine/render/light.h"

#include "engine/core/world.h"

namespace zd {

vec3 Light::direction() const { return object().forward(); }

void Light::describe(ClassBuilder<Light>& c) {
    c.enum_field("type", &Light::type, {"Directional"})
        .field("colour", &Light::colour)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient);
}

Light* active_light(const World& world) {
    // The first active light found wins; further ones are ignored.
    for (Light* l : world.find_components<Light>())
        if (l->active_and_enabled()) return l;
    return nullptr;
}

}  // namespace zd
