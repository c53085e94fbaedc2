#pragma once
// The scene's light: a directional light shining along its object's forward
// axis, with an ambient term. The renderer uses the first active one.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd {

class Light : public Component {
public:
    enum class Type { Directional };
    Type type = Type::Directional;
    Colour colour{1.0f, 0.97f, 0.9f, 1};
    float intensity = 1;
    Colour ambient{0.45f, 0.48f, 0.55f, 1};

    vec3 direction() const;  // the way the light travels, world space

    static void describe(ClassBuilder<Light>& c);
};

Light* active_light(const World& world);

}  // namespace zd
