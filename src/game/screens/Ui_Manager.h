#pragma once
// The in-game screens of one chapter (task complete, pause, exit
// confirmation, level failed, win) and the time scale that goes with each.
// Stations finish their task through Instance->StopGame(); the countdown and
// the last station start "LevelFailed" / "LevelPassed" on a manager they hold.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Ui_Manager : public Component {
  public:
    // The manager whose object most recently became active for the first
    // time: the one inside the chapter root that was switched on last.
    static Ui_Manager* Instance;

    ObjectRef levelfailed;
    ObjectRef PauseMenu;
    ObjectRef Exit_Menu;
    ObjectRef Tasks;
    ObjectRef YouWin;
    ObjectRef Loading;
    ObjectRef TaskComplete;
    ObjectRef controls;
    ObjectRef manager;

    static void describe(ClassBuilder<Ui_Manager>& c);

    // Starts a sequence ("LevelFailed", "LevelPassed") on the Ui_Manager of
    // holder. Does nothing when holder has none or its object is inactive.
    static bool start_on(const ObjectRef& holder, std::string_view sequence);
    // Completes a task on Instance; nothing when there is none.
    static void complete_task();

    void StopGame();
    void ContinueGame();
    void pause_Button();
    void Resume_Button();
    void Restart_Button();
    void Exit_Button();
    void No_Button();
    void Yes_Button();
    void Chap1_Next_Button();
    void Chap2_Next_Button();
    void Chap3_Next_Button();
    void Chap4_Next_Button();

    Sequence LevelFailed();
    Sequence LevelPassed();

  protected:
    void on_created() override;
    void on_destroyed() override;

  private:
    void next_chapter(int chapter);
    void load_menu();
    Sequence end_screen(ObjectRef screen);
};

}  // namespace zd::game
