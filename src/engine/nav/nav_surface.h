#pragma once
// Static walkable ground for the navigation bake: a box (size around center,
// in the object's space) whose upward faces become walkable, or with obstacle
// set a box that removes walkable ground under and around it (enclosure
// fences, buildings, rocks).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_types.h"

namespace zd {

template <class C>
class ClassBuilder;
class World;

class NavSurface : public Component {
  public:
    vec3 size{10, 0.2f, 10};
    vec3 center{0, -0.1f, 0};
    bool obstacle = false;

    // Adds this box, in world space, to g.
    void append_to(NavGeometry& g) const;

    static void describe(ClassBuilder<NavSurface>& c);

  protected:
    void on_enabled() override { changed(); }
    void on_disabled() override { changed(); }

  private:
    void changed();
};

// Every enabled NavSurface on an object active in the hierarchy, in world order.
NavGeometry collect_nav_geometry(const World& world);

}  // namespace zd
