#pragma once
// Fades a whole UI subtree at once: everything at or under its object draws
// with its alpha multiplied by the group's (nested groups multiply). A group
// at alpha 0 leaves its subtree unseen, though still laid out.
#include "engine/core/component.h"

namespace zd {

template <class C>
class ClassBuilder;

class CanvasGroup : public Component {
  public:
    float alpha = 1;

    static void describe(ClassBuilder<CanvasGroup>& c);
};

// The product of the enabled groups' alphas at and above obj.
float group_alpha(const Object& obj);

}  // namespace zd
