#pragma once
// The chapter cards: chapter 1 is always open; the others open up to the
// chapter stored in "Level" the first time the panel shows in a visit.
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/button.h"

namespace zd::game {

class Chapter_Manager : public Component {
  public:
    // A card's lock icon is its second child.
    static constexpr std::size_t kLockChild = 1;

    CompRef<Button> chap1;
    CompRef<Button> chap2;
    CompRef<Button> chap3;
    CompRef<Button> chap4;

    void Chapter_Unlocker();

    static void describe(ClassBuilder<Chapter_Manager>& c);

  protected:
    void on_first_active() override { Chapter_Unlocker(); }

  private:
    void unlock(const CompRef<Button>& card);
};

}  // namespace zd::game
