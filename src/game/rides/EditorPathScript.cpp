/*
 * Fills an empty route with its object's descendants.
 */
#include "game/rides/EditorPathScript.h"

#include <functional>

#include "engine/core/object.h"

namespace zd::game {

void EditorPathScript::on_created() {
    if (!path_objs.empty()) return;
    // Depth first: children A (with A1) and B give A, A1, B.
    std::function<void(Object&)> collect = [&](Object& o) {
        for (std::size_t i = 0; i < o.child_count(); ++i) {
            path_objs.emplace_back(o.child(i));
            collect(*o.child(i));
        }
    };
    collect(object());
}

}  // namespace zd::game
