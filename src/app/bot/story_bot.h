#pragma once
// The story bot: plays the game from a fresh install the way a player would,
// by looking at what the game shows. Each frame it presses the most useful
// visible button (a dialog's "Later", Play, Story, Next, continue, the next
// chapter, a station's interact button) or, when there is none, walks the
// player body to the nearest open task station. It writes a transcript and
// stops with an error naming what it waited for when nothing moves on.
#include <iosfwd>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/bot/camera_check.h"
#include "app/bot/double_tap.h"
#include "app/bot/restless.h"
#include "app/bot/ride.h"
#include "app/bot/train.h"
#include "app/bot/touch_check.h"
#include "app/bot/ui_check.h"
#include "app/bot/walk_times.h"
#include "app/run/session.h"
#include "engine/core/handle.h"
#include "engine/ui/draw_list.h"

namespace zd {
class Button;
class Collider;
class Text;
}

namespace zd::app {

inline constexpr int kLastChapter = 4;

struct BotGoal {
    // Stop after this chapter's win screen; the last chapter's button goes
    // back to the menu, and the run ends once the menu is there.
    int last_chapter = kLastChapter;
    double give_up_after = 120.0;  // seconds without progress
    int start_chapter = 0;         // > 0: open this chapter's card (its progress stored first)
    // One chapter played from its card to its win screen's button.
    static BotGoal chapter(int n) {
        BotGoal g;
        g.start_chapter = n;
        g.last_chapter = n;
        return g;
    }
};

// How the bot plays beside the story's way: like a child who taps twice, or
// one who is restless between the steps. The same seed plays the same way.
struct BotHabits {
    bool double_tap = false;
    std::optional<std::uint64_t> restless;  // the restless child's seed
    bool ui_check = false;                  // every screen looked at (bot/ui_check.h)
    bool touch_check = false;               // every button measured for a finger (bot/touch_check.h)
    std::uint64_t seed = 1;                 // the second taps' seed
};

class StoryBot {
  public:
    StoryBot(Session& session, std::ostream& transcript, BotGoal goal = {}, BotHabits habits = {});
    // Runs until the goal, a stall or max_seconds. Returns the exit code.
    int run(double max_seconds);
    // One frame's play, before the frame, for a loop of someone else's (the
    // window): nothing to go on, or the exit code to stop with (0 at the goal).
    std::optional<int> before_frame(double max_seconds);

  private:
    bool act();  // before each frame; false when finished
    void close_ad_card();  // a full-screen ad's X, where a window shows one
    bool press_best_button(bot::UiLook& look);
    // The task station a button belongs to: the object its binding targets,
    // when that object carries a trigger volume. nullptr for screens and menus.
    Object* station_of(const Button& b);
    void walk_to_station();
    void note(const std::string& what);    // a step of the story: progress
    void remark(const std::string& what);  // a line for the transcript only
    void watch();  // objective, task counter, scene
    // Where the body stands and what the screen shows: how a dead end is told.
    std::string place_and_screen();
    // The level-failed screen is up (its Try again, no pause menu): a dead end.
    bool level_failed(bot::UiLook& look);

    Session& session_;
    World& world_;
    std::ostream& out_;
    BotGoal goal_;
    double last_progress_ = 0;
    std::string waiting_for_ = "the game to start";
    std::string last_objective_, last_scene_;
    // The station whose task runs (its prompt was pressed, the counter has
    // not moved yet) and what the transcript calls that task.
    ObjectRef task_under_way_;
    std::string current_task_;
    std::string walked_into_;  // the walk-in station the body heads for, as the transcript names it
    int last_tasks_ = -1;
    int press_cooldown_ = 0;
    bool walking_ = false;
    int finish_in_ = 0;      // frames left once the goal's last button is pressed
    std::string last_play_press_;  // the last press in play (no menu or screen), for the win line
    bool menu_next_ = false;  // the last chapter's button pressed: the menu comes next
    std::string last_target_;
    // The last turn headed for, and what it was found from.
    struct Waypoint {
        bool filled = false;
        std::uint64_t nav_version = 0;
        vec3 from{0}, goal{0}, next{0};
    };
    Waypoint waypoint_;
    // The path of the station walked to, and the target and world shape it is of.
    std::string target_path_;
    const Collider* named_target_ = nullptr;
    std::uint64_t named_shape_ = 0;
    std::map<std::string, double> pressed_at_;  // a button pressed lately is left alone
    double last_press_at_ = -std::numeric_limits<double>::infinity();  // the latest of them
    float best_distance_ = 1e9f;
    // Pressed against something on the way: where it stood and how long.
    // Within kWaitsWithin metres of the station the body is there, waiting for
    // its prompt, whatever stands in the way of the trigger's centre.
    static constexpr int kBlockedFrames = 30;
    static constexpr float kWaitsWithin = 2.0f;
    vec3 blocked_at_{0};
    int blocked_frames_ = 0;
    // The objective panels with the texts under them, active or not, in
    // the order of a walk of the world: gathered again when its shape changes.
    struct Panel {
        Object* object;
        std::vector<Text*> texts;
    };
    std::vector<Panel> panels_;
    std::uint64_t panels_shape_ = 0;
    bool panels_filled_ = false;
    // The colliders at and under the objects that buttons target, active or
    // not, as asked; forgotten when the world's shape changes.
    std::unordered_map<const Object*, std::vector<Collider*>> colliders_under_;
    std::uint64_t colliders_shape_ = ~std::uint64_t{0};
    // Every collider, active or not, on a walk-in station (its class kept
    // here) or on an object some button targets (candidates_targets_), in the
    // order of a walk: gathered again when the world's shape or the targets change.
    struct Candidate {
        Collider* collider;
        std::string walk_in;
    };
    std::vector<Candidate> candidates_;
    std::uint64_t candidates_shape_ = 0;
    std::vector<const Object*> candidates_targets_;  // the buttons' targets, as listed then
    std::vector<const Object*> targets_;            // and as listed now
    std::vector<Button*> all_buttons_;               // room for the buttons they come from
    bool candidates_filled_ = false;
    bot::BikeRider rider_;
    bot::CameraCheck camera_check_;
    bot::WalkTimes walk_times_;
    bot::TrainDriver train_;
    std::optional<bot::DoubleTapper> tapper_;
    std::optional<bot::RestlessChild> restless_;
    std::optional<bot::UiCheck> ui_check_;
    std::optional<bot::TouchCheck> touch_check_;
    std::map<std::pair<int, std::string>, int>
        counted_;  // the tasks completed, by chapter and name
    bool failed_ = false;
    bool started_ = false;
};

}  // namespace zd::app
