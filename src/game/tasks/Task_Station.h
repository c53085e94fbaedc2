#pragma once
// A station made entirely in content: a new task needs no class of its own.
// Walked into (walkIn) or offered by its prompt, it takes the task out of play,
// shows its subtitle lines one after another, then hands over to what Next
// lists (the next station, its objective entry and trail) and completes the
// task; with Ui_Manager set it ends the chapter on that manager's win screen.
//
//   {"prefab": "ch1/station", "name": "Water_Plants", "components": [{"class": "Task_Station",
//     "fields": {"InteractButton": "/Chapter1/HUD/Controls/Prompts/Prompt_Water",
//                "Controls": "/Chapter1/HUD/Controls", "Task": "/Chapter1/HUD/Tasks/Obj_Water",
//                "Lines": ["/Chapter1/HUD/Subtitles/Water_1"], "Seconds": [3],
//                "Next": ["/Chapter1/Stations/Stage3", "/Chapter1/HUD/Tasks/Obj_Clothes"]}}]}
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Task_Station : public Component {
  public:
    bool walkIn = false;          // entering starts the task; no prompt
    ObjectRef InteractButton;     // the prompt (a button bound to Interact)
    ObjectRef Controls;           // hidden while the task runs
    ObjectRef Task;               // this station's objective entry, hidden when it starts
    ObjectRef Trail;              // the guide trail that led here, hidden when it starts
    std::vector<ObjectRef> Lines; // subtitle objects, shown one at a time
    std::vector<float> Seconds;   // how long each line shows; missing ones take LineSeconds
    float LineSeconds = 4.0f;
    std::vector<ObjectRef> Next;  // shown at the hand-over
    ObjectRef Ui_Manager;         // set: the chapter ends here, on this manager's win screen

    static void describe(ClassBuilder<Task_Station>& c);

    // The prompt's operation. A second press (a double tap) changes nothing.
    void Interact();
    Sequence Run();

  protected:
    void on_trigger_enter(Collider& body) override;
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;

  private:
    bool taken_ = false;
};

}  // namespace zd::game
