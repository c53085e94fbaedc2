/*
 * On its first activation, finds the End_TimelIne on the timeLineManager object and starts its
 * "TimeLineEnd" sequence; without the object or the component nothing starts.
 */
#include "game/story/Test_Script.h"

#include "engine/core/object.h"
#include "game/story/End_TimelIne.h"

namespace zd::game {

void Test_Script::describe(ClassBuilder<Test_Script>& c) {
    c.field("timeLineManager", &Test_Script::timeLineManager);
}

void Test_Script::on_first_active() {
    Object* holder = timeLineManager.get();
    if (auto* manager = holder ? holder->get_component<End_TimelIne>() : nullptr)
        manager->start_sequence("TimeLineEnd");
}

}  // namespace zd::game
