#pragma once
// How a chapter's stations hand over to each other, checked by `zooday
// validate`: a station shows up because something earlier shows it, so
//
// - every station is shown by something: another station or the chapter's
//   opening (a cutscene's end, the chapter's manager); one that nothing shows
//   can never be reached;
// - no station stands open when its chapter starts, and no two stations show
//   the same one (two tasks would be open at once);
// - every station's task hands over an objective entry (its own component
//   names at least one "Obj_..." entry), or ends its chapter.
//
// A station is an object with a box trigger and a child named "Marker" (as
// the other story checks see it); what "shows" it is any component field that
// names the station or the hidden group it waits in.
#include "engine/scene/content_error.h"
#include "engine/scene/scene_plan.h"

namespace zd::app {

void check_wiring(const ScenePlan& plan, ContentErrors& errors);

}  // namespace zd::app
