#pragma once
// Arrival points: a walking character of the right tag entering stops there
// and the point's flag turns true for good (stations poll it).
//   Stop_Docotr, stop_Doctor2  the doctor ("Doctor"): reached, "iswalking" off, "Idle"
//   Stop_Friends, Stop_Friend1 the friends ("Child1" / "Child2"): reached1 / reached2,
//                              the friend of the chosen child stopped with "reached"
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Stop_Docotr : public Component {
  public:
    CompRef<Animator> anim;
    ObjectRef doctor;
    bool reached = false;

    static void describe(ClassBuilder<Stop_Docotr>& c);

  protected:
    void on_trigger_enter(Collider& body) override;
};

// The same point again; nothing reads its flag.
class stop_Doctor2 : public Stop_Docotr {
  public:
    static void describe(ClassBuilder<stop_Doctor2>& c);
};

class Stop_Friends : public Component {
  public:
    CompRef<Animator> anim;
    ObjectRef boy;
    ObjectRef girl;
    bool reached1 = false;

    static void describe(ClassBuilder<Stop_Friends>& c);

  protected:
    void on_trigger_enter(Collider& body) override;
};

class Stop_Friend1 : public Component {
  public:
    CompRef<Animator> anim;
    ObjectRef boy;
    ObjectRef girl;
    bool reached2 = false;

    static void describe(ClassBuilder<Stop_Friend1>& c);

  protected:
    void on_trigger_enter(Collider& body) override;
};

}  // namespace zd::game
