#pragma once
// The two cage views (stags, cheetah) open and leave the same way; only the
// objects they touch differ.
#include "engine/core/handle.h"

namespace zd {
class Component;
}

namespace zd::game::cage_view {

inline constexpr float kMoreTimeAfter = 5.0f;

// Play makes way for the cage camera, the objective entry goes, and the
// more-time panel is due in 5 s. The station's object goes inactive at once:
// the delayed call still fires.
void open(Component& station, const ObjectRef& gameplay, const ObjectRef& cage_cam,
          const ObjectRef& task);

struct Leave {
    const ObjectRef& more_time;
    const ObjectRef& next_station;
    const ObjectRef& cage_cam;
    const ObjectRef& gameplay;
    const ObjectRef& exit_view;
    const ObjectRef& next_task;
    const ObjectRef& prompt;
};
// Back to play, the next station and entry shown, the station gone, the task
// complete. The time scale is left alone: pressed on the frozen panel, the
// task-complete screen takes it over.
void leave(Component& station, const Leave& refs);

}  // namespace zd::game::cage_view
