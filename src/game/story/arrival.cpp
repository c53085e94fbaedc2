#include "game/story/arrival.h"

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/story/story_util.h"

namespace zd::game::story {

// The route follower is the rides' MoveOnPathScript; reached by its name, so
// that the story does not build on the rides.
void set_walking(const ObjectRef& walker, bool on) {
    Object* o = walker.try_get();
    if (!o) return;
    if (Component* follower = o->get_component("MoveOnPathScript")) follower->set_enabled(on);
}

void stop_walker(const ObjectRef& walker, CompRef<Animator>& anim, std::string_view param, bool value) {
    set_walking(walker, false);
    anim = animator_of(walker);
    if (Animator* a = anim.try_get()) a->set_bool(param, value);
}

}  // namespace zd::game::story
