/*
 * Plays the story without a person, one decision a frame. run() alternates act() with a world
 * frame; act() first logs what changed, then tries the best reachable button, and only when none
 * is pressed steers the player toward the nearest open station through the input axes. Each
 * transcript note also restarts the clock that decides the bot is stuck, and waiting_for_ holds
 * what to name when it gives up.
 */
#include "app/story_bot.h"

#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace zd::app {

namespace {

// Buttons a player on the story's way never needs.
const std::set<std::string, std::less<>> kNeverPress = {
    "pause_Button", "Exit_Button",      "Restart_Button", "Yes_Button",     "Sound_Button",
    "RateUs_Button", "MoreGames_Button", "Chapter_Button", "ModeSel_Back",   "Chapter_Back",
    "Left",          "Right",            "ShowPrivacyDocument", "Show_Rating", "More_Games",
    "Chap1",         "Chap2",            "Chap3",          "Chap4",          "Skip",
    "Load",
};

// Station classes that end a task by being walked into.
const std::set<std::string, std::less<>> kWalkInStations = {"Home_Checkpoint", "Zoo_Checkpoint",
                                                             "Final_Checkpoint", "Final_Task"};

// The text on a button, from the first Text at or under it.
std::string label_of(Object& o) {
    if (auto* t = o.get_component_in_children<Text>()) return t->text();
    return {};
}

// Bindings without an operation are skipped, so the result is empty only when no binding names
// one.
std::string first_op(const Button& b) {
    for (auto& bind : b.onClick)
        if (!bind.operation.empty()) return bind.operation;
    return {};
}

// Only a score above 0 can win in press_best_button, so -1 rules a button out. The order of tests
// matters: the label "Later" wins even if its operation is on the never-press list. That list
// matches whole names, so "Chap1" is refused while "Chap1_Next_Button" scores 80; a plain
// "Next_Button" lacks the leading underscore and gets 60.
int score(const Button& b, const std::string& label) {
    std::string op = first_op(b);
    if (label == "Later") return 100;  // the rating dialog: not now
    if (label == "Rate Now" || (label.empty() && op.empty())) return -1;
    if (kNeverPress.count(op)) return -1;
    if (op == "ContinueGame") return 90;
    if (op.find("_Next_Button") != std::string::npos) return 80;
    if (op == "Story_Button") return 70;
    if (op == "Next_Button") return 60;
    if (op == "Play_Button") return 50;
    if (op == "Select_Button") return 40;
    return 30;  // a station's interact button and anything else on the way
}

}  // namespace

StoryBot::StoryBot(Session& session, std::ostream& transcript, BotGoal goal)
    : session_(session), world_(session.world()), out_(transcript), goal_(goal) {}

// Writes one transcript line and counts as progress, so call it only for real events: a note on
// every frame would keep run() from ever giving up.
void StoryBot::note(const std::string& what) {
    auto* store = world_.service<SettingsStore>();
    int chapter = store ? store->get_int("Level") : 0;
    int tasks = store ? store->get_int("TAsk") : 0;
    std::ostringstream line;
    line << std::fixed << std::setprecision(1) << std::setw(7) << world_.time().real << "s  chapter " << chapter
         << "  TAsk " << tasks << "  " << what;
    out_ << line.str() << "\n";
    // Flushed line by line, so the transcript is complete up to the last event even if the process
    // dies.
    out_.flush();
    last_progress_ = world_.time().real;
}

void StoryBot::watch() {
    auto* scenes = world_.service<SceneManager>();
    if (scenes && scenes->current_scene() != last_scene_) {
        last_scene_ = scenes->current_scene();
        note("scene " + last_scene_);
    }
    auto* store = world_.service<SettingsStore>();
    int tasks = store ? store->get_int("TAsk") : 0;
    // Nothing is reported while last_tasks_ is negative, which marks that no count has been read
    // yet. A drop is stored silently: 3, 0, 1 logs one completion, at the step from 0 to 1.
    if (last_tasks_ >= 0 && tasks > last_tasks_) note("task completed");
    last_tasks_ = tasks;
    // The objective: the first visible text of the objective panel.
    std::string objective;
    world_.for_each_object([&](Object& o) {
        // The return leaves only this callback, not the walk over the objects, so later objects
        // are turned away once a text is found.
        if (!objective.empty() || !o.active_in_hierarchy()) return;
        if (o.name() != "Tasks" && o.name() != "Objectives") return;
        for (Text* t : o.get_components_in_children<Text>())
            if (t->active_and_enabled() && !t->text().empty()) {
                objective = t->text();
                return;
            }
    });
    if (objective != last_objective_) {
        // An emptied objective is remembered without a note, so the same text showing again is
        // logged again.
        last_objective_ = objective;
        if (!objective.empty()) note("objective: " + objective);
    }
}

// Returns true only if a press went through. On equal scores the first button found stays, because
// a later one must score strictly higher.
bool StoryBot::press_best_button() {
    auto* ui = world_.service<UiSystem>();
    if (!ui) return false;
    Button* best = nullptr;
    int best_score = 0;
    std::string best_label;
    for (Button* b : world_.find_components<Button>()) {
        if (!b->active_and_enabled() || !b->is_interactable()) continue;
        // Only what the player can reach: the button must be the one under its centre.
        if (ui->control_at(UiSystem::press_point(b->object())) != b) continue;
        auto recent = pressed_at_.find(b->object().path());
        // A button pressed at 10.0 s is passed over until 15.0 s, which lets others have a turn
        // when a press changes nothing. The key is the object's path, so buttons sharing a path
        // share the wait.
        if (recent != pressed_at_.end() && world_.time().real - recent->second < 5.0) continue;
        std::string label = label_of(b->object());
        int s = score(*b, label);
        if (s > best_score) {
            best_score = s;
            best = b;
            best_label = label;
        }
    }
    if (!best) return false;
    UiResult r = ui->press(best->object());
    // A refused press records no time and starts no cooldown, so the button may be tried again on
    // the next act().
    if (!r) return false;
    pressed_at_[best->object().path()] = world_.time().real;
    std::string op = first_op(*best);
    note("press " + (best_label.empty() ? op : "\"" + best_label + "\"") + " (" + best->object().path() + ")");
    // With last_chapter 2 the run ends on "Chap2_Next_Button"; 0 or less turns this ending off.
    // act() sees done_ on its next call, so one more frame runs and the press takes effect.
    if (goal_.last_chapter > 0 && op == "Chap" + std::to_string(goal_.last_chapter) + "_Next_Button") done_ = true;
    // The next three act() calls only watch and count down, giving the interface frames to react
    // before another choice.
    press_cooldown_ = 3;
    return true;
}

// Sets the axes for one frame's step and is called again each frame, so target and route follow a
// moving player. Each path that finds nowhere to go calls stop(), since an axis keeps the bot's
// last value otherwise.
void StoryBot::walk_to_station() {
    Input* input = world_.service<Input>();
    Object* player = world_.find_with_tag("Player");
    if (!input) return;
    // Zeroes the axes only if the bot itself was walking.
    auto stop = [&] {
        if (walking_) {
            input->set_axis("Horizontal", 0);
            input->set_axis("Vertical", 0);
        }
        walking_ = false;
    };
    if (!player) {
        stop();
        waiting_for_ = "a button to press or the player body to walk";
        return;
    }
    // The nearest open station: an active, enabled trigger on an object that
    // carries a walk-in station or is the target of some button's binding.
    std::set<const Object*> bound;
    for (Button* b : world_.find_components<Button>(true))
        for (auto& bind : b->onClick)
            if (Object* t = bind.target.try_get()) bound.insert(t);
    Collider* target = nullptr;
    float best = 1e9f;
    vec3 from = player->position();
    for (Collider* c : world_.find_components<Collider>()) {
        if (!c->active_and_enabled() || !c->isTrigger || &c->object() == player) continue;
        Object& o = c->object();
        bool station = bound.count(&o) > 0;
        for (auto& comp : o.components())
            if (comp->class_info() && kWalkInStations.count(comp->class_info()->name)) station = true;
        if (!station) continue;
        // Straight-line distance, not the length of the route, so a station behind a wall can
        // still count as nearest.
        float d = glm::length(c->world_center() - from);
        if (d < best) {
            best = d;
            target = c;
        }
    }
    if (!target) {
        stop();
        waiting_for_ = "a button to press or an open task station";
        return;
    }
    std::string name = target->object().path();
    if (name != last_target_) {
        last_target_ = name;
        // A new target starts the distance record over; otherwise a farther station could never
        // count as progress.
        best_distance_ = 1e9f;
        note("walk to " + name);
    }
    waiting_for_ = "the player to reach " + name;
    // Only a gain of more than half a unit over the closest approach counts: from a record of 10,
    // the player must get below 9.5. Pacing on the spot therefore still runs into the give-up
    // time.
    if (best + 0.5f < best_distance_) {
        best_distance_ = best;
        last_progress_ = world_.time().real;
    }
    vec3 goal = target->world_center();
    if (auto* nav = world_.service<NavMesh>(); nav && nav->ready()) {
        NavPath path;
        // corners[0] is taken as the start, so the next point to steer for is corners[1]. Without
        // a usable path the bot heads straight for the station.
        if (nav->find_path(from, goal, path) != NavPathStatus::Invalid && path.corners.size() > 1)
            goal = path.corners[1];
    }
    vec3 dir = goal - from;
    dir.y = 0;
    // Height was dropped above, so standing right under or over the goal gives almost no
    // direction, and normalizing a zero vector would yield NaN.
    if (glm::length(dir) < 0.05f) {
        stop();
        return;
    }
    dir = glm::normalize(dir);
    // The controller walks relative to the camera: turn the wish into its axes.
    vec3 fwd{0, 0, 1}, right{1, 0, 0};
    if (Camera* cam = active_camera(world_)) {
        fwd = cam->object().forward();
        fwd.y = 0;
        if (glm::length(fwd) > 1e-3f) fwd = glm::normalize(fwd);
        // With fwd (0,0,1) this cross product gives (1,0,0), the same pair as the defaults used
        // when there is no camera.
        right = glm::normalize(glm::cross(vec3(0, 1, 0), fwd));
    }
    // With a camera facing +x, fwd is (1,0,0) and right is (0,0,-1), so a goal toward +x becomes
    // Horizontal 0, Vertical 1.
    input->set_axis("Horizontal", glm::dot(dir, right));
    input->set_axis("Vertical", glm::dot(dir, fwd));
    walking_ = true;
}

// Watching comes first, so scene, task and objective changes are logged during the cooldown too.
// Returns false only once done_ is set.
bool StoryBot::act() {
    watch();
    if (done_) return false;
    if (press_cooldown_ > 0) {
        --press_cooldown_;
        return true;
    }
    if (press_best_button()) {
        // Released here because walk_to_station is not reached on this path or during the
        // cooldown, and the player would walk on.
        if (walking_) {
            world_.service<Input>()->set_axis("Horizontal", 0);
            world_.service<Input>()->set_axis("Vertical", 0);
            walking_ = false;
        }
        return true;
    }
    // At time scale 0 the game stands still, so only buttons are tried.
    if (world_.time_scale() > 0) walk_to_station();
    return true;
}

// Returns 0 when the goal is reached and 1 when stuck or out of time. A max_seconds of 0 or less
// means no limit; otherwise it is compared with the world's own clock, not with the time since
// this call.
int StoryBot::run(double max_seconds) {
    const float dt = 1.0f / static_cast<float>(session_.options().fps);
    // Also starts the give-up clock, through last_progress_.
    note("start");
    while (act()) {
        world_.frame(dt);
        if (world_.time().real - last_progress_ > goal_.give_up_after) {
            out_ << "stuck: waited " << goal_.give_up_after << " s for " << waiting_for_ << "\n";
            return 1;
        }
        if (max_seconds > 0 && world_.time().real > max_seconds) {
            out_ << "out of time: still waiting for " << waiting_for_ << "\n";
            return 1;
        }
    }
    note("reached the end of chapter " + std::to_string(goal_.last_chapter));
    return 0;
}

}  // namespace zd::app
