/*
 * Switches between play and a cage camera by toggling the refs a station passes in; open schedules
 * the station's More_Time, leave removes the station for good.
 */
#include "game/story/cage_view.h"

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game::cage_view {

void open(Component& station, const ObjectRef& gameplay, const ObjectRef& cage_cam,
          const ObjectRef& task) {
    gameplay.set_active(false);
    cage_cam.set_active(true);
    task.set_active(false);
    // Scheduled by name, so a station passed in needs an op called More_Time.
    station.invoke("More_Time", kMoreTimeAfter);
    station.object().set_active(false);
}

void leave(Component& station, const Leave& r) {
    story::hide_selected_control(station.world());
    r.more_time.set_active(false);
    r.next_station.set_active(true);
    r.cage_cam.set_active(false);
    r.gameplay.set_active(true);
    r.exit_view.set_active(false);
    r.next_task.set_active(true);
    station.object().destroy();
    story::destroy(r.prompt);
}

}  // namespace zd::game::cage_view
