#pragma once
// A walking route: the waypoints a path follower heads for, in order. Scenes
// may list them in path_objs; a route left empty takes every descendant of
// its own object, in hierarchy order, when it is created.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class EditorPathScript : public Component {
  public:
    Colour rayColor{1, 1, 1, 1};  // how the route is drawn where routes are shown
    std::vector<ObjectRef> path_objs;

    static void describe(ClassBuilder<EditorPathScript>& c) {
        c.field("rayColor", &EditorPathScript::rayColor).field("path_objs", &EditorPathScript::path_objs);
    }

  protected:
    void on_created() override;
};

}  // namespace zd::game
