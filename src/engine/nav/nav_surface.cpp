/*
 * Turns box components into input for the navigation bake. Enabling or disabling a surface marks
 * the NavMesh service dirty, and collect_nav_geometry then lets each enabled surface append itself
 * as solid triangles or as a carving obstacle.
 */
#include "engine/nav/nav_surface.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"

namespace zd {

void NavSurface::describe(ClassBuilder<NavSurface>& c) {
    c.field("size", &NavSurface::size)
        .field("center", &NavSurface::center)
        .field("obstacle", &NavSurface::obstacle);
}

void NavSurface::changed() {
    // Without a NavMesh service the change is simply dropped; nothing is baked here.
    if (auto* mesh = world().service<NavMesh>()) mesh->mark_dirty();
}

void NavSurface::append_to(NavGeometry& g) const {
    const mat4 m = object().world_matrix();
    if (obstacle)
        g.add_obstacle(m, size, center);
    else
        g.add_box(m, size, center);
}

NavGeometry collect_nav_geometry(const World& world) {
    NavGeometry g;
    for (NavSurface* s : world.find_components<NavSurface>())
        if (s->enabled()) s->append_to(g);
    return g;
}

}  // namespace zd
