#pragma once
// A view into the scene. The one that renders is the active camera: the
// enabled camera on an active object with the highest depth; among equals,
// the one enabled last (switching cameras is done by activating objects).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd {

class Camera : public Component {
public:
    float fov = 60;    // vertical, degrees
    float near = 0.3f;
    float far = 1000;
    Colour clear_colour{0.55f, 0.78f, 0.95f, 1};
    float depth = 0;   // priority: the highest wins

    mat4 view_matrix() const;
    mat4 projection_matrix(float aspect) const;
    std::uint64_t enabled_order() const { return enabled_order_; }

    static void describe(ClassBuilder<Camera>& c);

protected:
    void on_enabled() override;

private:
    std::uint64_t enabled_order_ = 0;
};

// nullptr when no camera is enabled on an active object.
Camera* active_camera(const World& world);

}  // namespace zd
