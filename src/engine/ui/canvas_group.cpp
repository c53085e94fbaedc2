/*
 * Multiplies the enabled groups' alphas from an object up to its root, each clamped to 0..1; faded
 * in draw_list.cpp repeats this rule and must stay in step.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace zd {

float group_alpha(const Object& obj) {
    float a = 1;
    for (const Object* o = &obj; o; o = o->parent())
        o->each_component<CanvasGroup>([&](const CanvasGroup& g) {
            if (g.enabled()) a *= std::clamp(g.alpha, 0.0f, 1.0f);
        });
    return a;
}

void CanvasGroup::describe(ClassBuilder<CanvasGroup>& c) {
    c.field("alpha", &CanvasGroup::alpha);
}

}  // namespace zd
