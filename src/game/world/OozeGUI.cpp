/*
 * Collects the tagged creatures at first activation, then lets the panel raise bools on all of
 * their animators while the camera follows one of them. focusTargetIndex and focusTarget change
 * together in change_focus, and on_frame reads only the latter, so a new focus moves the camera at
 * the next on_frame.
 */
#include "game/world/OozeGUI.h"

#include "engine/core/object.h"
#include "engine/ui/gui.h"

namespace zd::game {

void OozeGUI::on_created() {
    target.assign(kMaxCreatures, ObjectRef{});
    // Sized in advance because on_first_active writes animators by index; slots past the creatures
    // found stay empty and on_gui skips them.
    animator.assign(kMaxCreatures, CompRef<Animator>{});
}

void OozeGUI::on_first_active() {
    std::vector<Object*> found = world().find_all_with_tag("Ooze");
    // Creatures past the tenth are left alone: the panel drives ten at most.
    if (found.size() > kMaxCreatures) found.resize(kMaxCreatures);
    // Shrinks target to the creatures found, so change_focus steps only through those.
    target.assign(found.begin(), found.end());
    for (std::size_t i = 0; i < found.size(); ++i) animator[i] = found[i]->get_component<Animator>();
    if (static_cast<std::size_t>(focusTargetIndex) < target.size())
        focusTarget = target[static_cast<std::size_t>(focusTargetIndex)];
}

void OozeGUI::on_frame() {
    const Object* framed = focusTarget.try_get();
    // With nothing framed, the camera stays where it was.
    if (!framed) return;
    const vec3 at = framed->position();
    object().set_position({at.x, at.y + cameraHeight, at.z - cameraDistance});
    object().look_at(at);
}

void OozeGUI::change_focus() {
    if (target.empty()) return;
    // Wraps past the last creature: with three, the index goes 0, 1, 2, 0.
    focusTargetIndex =
        static_cast<std::size_t>(focusTargetIndex) + 1 < target.size() ? focusTargetIndex + 1 : 0;
    focusTarget = target[static_cast<std::size_t>(focusTargetIndex)];
}

void OozeGUI::on_gui() {
    Gui* gui = world().service<Gui>();
    if (!gui) return;
    auto row = [&](float n) {
        return ScreenRect{buttonPotisionLeft, buttonPotisionTop + buttonHeight * n, buttonWidth, buttonHeight};
    };
    for (std::size_t i = 0; i < action.size(); ++i)
        if (gui->button(row(static_cast<float>(i)), action[i]))
            for (const CompRef<Animator>& a : animator)
                if (Animator* anim = a.try_get()) anim->set_bool(action[i], true);
    if (gui->button(row(5), "Change Focus")) change_focus();
    gui->label(row(6), "move w,a,d");
}

}  // namespace zd::game
