#pragma once
// Activates the chosen chapter's root when the gameplay scene starts and
// switches chapters when a win screen goes on to the next one. Lives on the
// object tagged "Level Manager".
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Level_Manager : public Component {
  public:
    static constexpr const char* kTag = "Level Manager";

    ObjectRef Chapter1;
    ObjectRef Chapter2;
    ObjectRef Chapter3;
    ObjectRef Chapter4;
    ObjectRef city;  // hidden in chapter 3 only

    static void describe(ClassBuilder<Level_Manager>& c);

    void Start_Chap1();
    void Start_Chap2();
    void Start_Chap3();
    void Start_Chap4();

  protected:
    void on_first_active() override;

  private:
    // Shows chapter n (1-4), hides the other three.
    void start_chapter(int n);
    ObjectRef& root(int n);
};

}  // namespace zd::game
