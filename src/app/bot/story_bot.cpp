#include "app/bot/story_bot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/bot/stick.h"
#include "app/bot/way_out.h"
#include "app/run/stop_signal.h"
#include "engine/controllers/third_person_controller.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/visibility.h"

namespace zd::app {

namespace {

// Buttons a player on the story's way never needs.
const std::set<std::string, std::less<>> kNeverPress = {
    "pause_Button",
    "Exit_Button",
    "Restart_Button",
    "Yes_Button",
    "Sound_Button",
    "Gear_Button",
    "Gallery_Button",
    "RateUs_Button",
    "MoreGames_Button",
    "Chapter_Button",
    "ModeSel_Back",
    "Chapter_Back",
    "Left",
    "Right",
    "ShowPrivacyDocument",
    "Show_Rating",
    "More_Games",
    "Chap1",
    "Chap2",
    "Chap3",
    "Chap4",
    "Skip",
    "Load",
};

// Station classes that end a task by being walked into.
const std::set<std::string, std::less<>> kWalkInStations = {"Home_Checkpoint", "Zoo_Checkpoint",
                                                            "Final_Checkpoint", "Final_Task",
                                                            "RideDestination", "Call_Doctor",
                                                            "Call_Doctor2", "Task_Station"};

// The text on a button, from the first Text at or under it.
std::string label_of(Object& o) {
    if (auto* t = o.get_component_in_children<Text>()) return t->text();
    return {};
}

std::string first_op(const Button& b) {
    for (auto& bind : b.onClick)
        if (!bind.operation.empty()) return bind.operation;
    return {};
}

// "Class.Operation" of a button's first binding, as the event stream names it.
std::string bound_name(const Button& b) {
    for (auto& bind : b.onClick) {
        if (bind.operation.empty()) continue;
        std::string cls = bind.component;
        if (Object* t = bind.target.try_get(); t && cls.empty())
            for (auto& comp : t->components())
                if (comp->class_info() && comp->class_info()->operation(bind.operation)) {
                    cls = comp->class_info()->name;
                    break;
                }
        return (cls.empty() ? std::string("?") : cls) + "." + bind.operation;
    }
    return {};
}

int score(const Button& b, const std::string& label, const BotGoal& goal) {
    std::string op = first_op(b);
    if (label == "Later") return 100;  // the rating dialog: not now
    // An ad's card in the window: its X once it shows, never its link out.
    if (b.object().name() == "Close" && b.object().path().starts_with("/AdNet/")) return 95;
    if (label == "Learn more") return -1;
    if (label == "Rate Now" || (label.empty() && op.empty())) return -1;
    if (goal.start_chapter > 0) {
        // The chapter cards instead of the story from its start.
        if (op == "Chapter_Button") return 70;
        if (op == "Chap" + std::to_string(goal.start_chapter)) return 75;
        if (op == "Story_Button") return -1;
    }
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

StoryBot::StoryBot(Session& session, std::ostream& transcript, BotGoal goal, BotHabits habits)
    : session_(session), world_(session.world()), out_(transcript), goal_(goal) {
    if (habits.double_tap) {
        tapper_.emplace(habits.seed);
        train_.pressed = [this](Object& o, const std::string& what) { tapper_->pressed(o, what); };
    }
    if (habits.restless) restless_.emplace(*habits.restless);
    if (habits.ui_check) ui_check_.emplace();
    if (habits.touch_check) {
        touch_check_.emplace();
        // Headless, the screen is the phone's; in a window it is the window's own.
        if (auto* screen = world_.service<Screen>(); screen && screen->headless) {
            screen->width = int(bot::Phone::kWidthDp * bot::Phone::kRatio + 0.5f);
            screen->height = int(bot::Phone::kHeightDp * bot::Phone::kRatio + 0.5f);
            screen->dpi_scale = bot::Phone::kRatio;
        }
    }
}

void StoryBot::note(const std::string& what) {
    auto* store = world_.service<SettingsStore>();
    std::string walks = walk_times_.saw(what, store ? store->get_int("Level") : 0, world_.time().real);
    if (!walks.empty()) remark(walks);
    remark(what);
    last_progress_ = world_.time().real;
}

void StoryBot::remark(const std::string& what) {
    auto* store = world_.service<SettingsStore>();
    int chapter = store ? store->get_int("Level") : 0;
    int tasks = store ? store->get_int("TAsk") : 0;
    std::ostringstream line;
    line << std::fixed << std::setprecision(1) << std::setw(7) << world_.time().real
         << "s  chapter " << chapter << "  TAsk " << tasks << "  " << what;
    out_ << line.str() << "\n";
    out_.flush();
}

void StoryBot::watch() {
    auto* scenes = world_.service<SceneManager>();
    if (scenes && scenes->current_scene() != last_scene_) {
        last_scene_ = scenes->current_scene();
        note("scene " + last_scene_);
    }
    auto* store = world_.service<SettingsStore>();
    int tasks = store ? store->get_int("TAsk") : 0;
    if (last_tasks_ >= 0 && tasks > last_tasks_) {
        // A station walked into has no press to name it: the walk's goal does.
        const std::string& what = current_task_.empty() ? walked_into_ : current_task_;
        note("task " + std::to_string(tasks) + " completed" + (what.empty() ? std::string() : ": " + what));
        const int chapter = store ? store->get_int("Level") : 0;
        if (tasks > last_tasks_ + 1)
            note("counted twice: the task counter rose by " + std::to_string(tasks - last_tasks_) +
                 " at once");
        else if (!what.empty() && ++counted_[{chapter, what}] > 1)
            note("counted twice: " + what);
        if (restless_) restless_->story_step();
        task_under_way_ = nullptr;
        current_task_.clear();
        walked_into_.clear();
    }
    last_tasks_ = tasks;
    // The objective: the first visible text of the objective panel.
    if (!panels_filled_ || panels_shape_ != world_.shape_version()) {
        panels_.clear();
        world_.for_each_object([&](Object& o) {
            if (o.name() == "Tasks" || o.name() == "Objectives")
                panels_.push_back({&o, o.get_components_in_children<Text>(true)});
        });
        panels_shape_ = world_.shape_version();
        panels_filled_ = true;
    }
    std::string objective;
    for (const Panel& p : panels_) {
        if (!p.object->active_in_hierarchy()) continue;
        // A live text is on an active branch of the panel.
        for (Text* t : p.texts)
            if (t->active_and_enabled() && !t->text().empty()) {
                objective = t->text();
                break;
            }
        if (!objective.empty()) break;
    }
    if (objective != last_objective_) {
        last_objective_ = objective;
        if (!objective.empty()) note("objective: " + objective);
    }
}

Object* StoryBot::station_of(const Button& b) {
    if (colliders_shape_ != world_.shape_version()) {
        colliders_under_.clear();
        colliders_shape_ = world_.shape_version();
    }
    for (auto& bind : b.onClick) {
        Object* t = bind.target.try_get();
        if (!t) continue;
        auto [it, fresh] = colliders_under_.try_emplace(t);
        if (fresh) it->second = t->get_components_in_children<Collider>(true);
        for (Collider* c : it->second)
            if (c->isTrigger) return t;
    }
    return nullptr;
}

bool StoryBot::press_best_button(bot::UiLook& look) {
    auto* ui = world_.service<UiSystem>();
    if (!ui) return false;
    Button* best = nullptr;
    int best_score = 0;
    std::string best_label;
    std::string unseen;  // the most useful button a player cannot see, and why
    int unseen_score = 0;
    for (Button* b : ui->live_buttons()) {
        if (!b->is_interactable()) continue;
        // A button scoring no more than the best seen and the best unseen so
        // far could change neither: it needs no look.
        std::string label = label_of(b->object());
        const int s = score(*b, label, goal_);
        if (s <= best_score && s <= unseen_score) continue;
        const std::vector<UiNode>& nodes = look.nodes();
        // Only what the player can see and reach: the button must be in view
        // and the one under its centre.
        if (Visibility seen = ui_visibility(world_, b->object(), &nodes); !seen) {
            if (s > unseen_score) {
                unseen_score = s;
                unseen = seen.why;
            }
            continue;
        }
        if (ui->control_at(UiSystem::press_point(b->object(), nodes), nodes) != b) continue;
        // No press at all within the last 5 s: no button was pressed lately, whatever its path.
        if (world_.time().real - last_press_at_ < 5.0) {
            auto recent = pressed_at_.find(b->object().path());
            if (recent != pressed_at_.end() && world_.time().real - recent->second < 5.0) continue;
        }
        // One task at a time: a station's hand-over may give back the
        // controls before the task counts, and the next station waits.
        if (Object* st = station_of(*b);
            st && task_under_way_.try_get() && st != task_under_way_.try_get())
            continue;
        if (s > best_score) {
            best_score = s;
            best = b;
            best_label = std::move(label);
        }
    }
    if (best_score < unseen_score) waiting_for_ = "a button a player can see (" + unseen + ")";
    if (!best) return false;
    UiResult r = ui->press(best->object());
    if (!r) return false;
    pressed_at_[best->object().path()] = world_.time().real;
    last_press_at_ = std::max(last_press_at_, world_.time().real);
    std::string op = first_op(*best);
    if (tapper_)
        tapper_->pressed(best->object(), (best_label.empty() ? op : "\"" + best_label + "\"") +
                                             " (" + best->object().path() + ")");
    std::string what = bound_name(*best);
    const bool next_chapter = op.find("_Next_Button") != std::string::npos;
    // A chapter's last station ends on the win screen, not on the counter:
    // the win is told before the press that leaves it.
    // A last press at no station (the selfie's button) won it when no
    // station's task was under way.
    if (next_chapter) {
        const std::string& won = current_task_.empty() ? last_play_press_ : current_task_;
        if (!won.empty()) note("chapter won by: " + won);
    }
    note("press " + (best_label.empty() ? op : "\"" + best_label + "\"") + " (" +
         best->object().path() + ")" + (what.empty() ? std::string() : " -> " + what));
    if (Object* st = station_of(*best); st && !task_under_way_.try_get()) {
        task_under_way_ = st;
        current_task_ = last_objective_.empty() ? what : last_objective_ + " (" + what + ")";
    }
    if (what.rfind("Ui_Manager.", 0) != 0)
        last_play_press_ = last_objective_.empty() ? what : last_objective_ + " (" + what + ")";
    // A new chapter, or the child chosen: its play begins, a step of the story.
    if (restless_ && (next_chapter || op == "Select_Button")) restless_->story_step();
    if (next_chapter) {
        last_play_press_.clear();
        task_under_way_ = nullptr;
        current_task_.clear();
    }
    // A press lands over two frames (down, then up): play on until it has.
    if (goal_.last_chapter > 0 &&
        op == "Chap" + std::to_string(goal_.last_chapter) + "_Next_Button") {
        if (goal_.last_chapter == kLastChapter) {
            menu_next_ = true;
            waiting_for_ = "the menu after the last chapter";
        } else {
            finish_in_ = 3;
        }
    }
    press_cooldown_ = 3;
    return true;
}

void StoryBot::walk_to_station() {
    Input* input = world_.service<Input>();
    Object* player = world_.find_with_tag("Player");
    if (!input) return;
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
    // The targets as the buttons list them: while that list stays the same,
    // so does the set of them.
    targets_.clear();
    auto* ui = world_.service<UiSystem>();
    if (ui)
        ui->buttons(all_buttons_, true);
    else
        all_buttons_ = world_.find_components<Button>(true);
    for (Button* b : all_buttons_)
        for (auto& bind : b->onClick)
            if (Object* t = bind.target.try_get()) targets_.push_back(t);
    if (!candidates_filled_ || candidates_shape_ != world_.shape_version() || candidates_targets_ != targets_) {
        // Only colliders on a walk-in station or a button's target can be one.
        const std::set<const Object*> bound(targets_.begin(), targets_.end());
        candidates_.clear();
        for (Collider* c : world_.find_components<Collider>(true)) {
            std::string walk_in;
            for (auto& comp : c->object().components())
                if (comp->class_info() && kWalkInStations.count(comp->class_info()->name))
                    walk_in = comp->class_info()->name;
            if (!walk_in.empty() || bound.count(&c->object())) candidates_.push_back({c, std::move(walk_in)});
        }
        candidates_shape_ = world_.shape_version();
        candidates_targets_ = targets_;
        candidates_filled_ = true;
    }
    Collider* target = nullptr;
    std::string target_walk_in;  // the walk-in station class on the target, if any
    float best = 1e9f;
    vec3 from = player->position();
    for (const Candidate& cand : candidates_) {
        Collider* c = cand.collider;
        // Between frames a live collider is on an active branch.
        if (!c->active_and_enabled() || !c->isTrigger || &c->object() == player) continue;
        const std::string& walk_in = cand.walk_in;
        float d = glm::length(c->world_center() - from);
        if (d < best) {
            best = d;
            target = c;
            target_walk_in = walk_in;
        }
    }
    if (!target) {
        stop();
        waiting_for_ = "a button to press or an open task station";
        return;
    }
    // A path changes only with the world's shape: worked out again then, or for another target.
    if (target != named_target_ || named_shape_ != world_.shape_version()) {
        target_path_ = target->object().path();
        named_target_ = target;
        named_shape_ = world_.shape_version();
    }
    const std::string& name = target_path_;
    if (name != last_target_) {
        last_target_ = name;
        walked_into_ = target_walk_in.empty() ? std::string()
                       : last_objective_.empty() ? target_walk_in
                                                 : last_objective_ + " (" + target_walk_in + ", walked into)";
        best_distance_ = 1e9f;
        note("walk to " + name);
    }
    waiting_for_ = "the player to reach " + name;
    if (best + 0.5f < best_distance_) {
        best_distance_ = best;
        last_progress_ = world_.time().real;
    }
    if (rider_.steer(world_, *player, target->world_center(), *input)) {
        walking_ = true;
        return;
    }
    // The body often stands still for a frame or more: the same way from the
    // same place to the same goal on the same mesh is the one found last.
    const vec3 centre = target->world_center();
    // Mesh versions are unique across meshes and start at 1: 0 is no mesh.
    const NavMesh* nav = world_.service<NavMesh>();
    const std::uint64_t nav_version = nav ? nav->version() : 0;
    if (!waypoint_.filled || waypoint_.nav_version != nav_version ||
        std::memcmp(&waypoint_.from, &from, sizeof from) != 0 ||
        std::memcmp(&waypoint_.goal, &centre, sizeof centre) != 0)
        waypoint_ = {true, nav_version, from, centre, bot::next_waypoint(world_, from, centre)};
    vec3 goal = waypoint_.next;
    vec3 dir = goal - from;
    dir.y = 0;
    if (glm::length(dir) < 0.05f) {
        stop();
        return;
    }
    // Pushing on without getting anywhere for half a second: a shut door is
    // opened; anything else is told, where it stands and what it pushes against.
    if (world_.time().runs() && best > kWaitsWithin) {
        vec3 moved = from - blocked_at_;
        moved.y = 0;
        if (glm::length(moved) > 0.05f) {
            blocked_at_ = from;
            blocked_frames_ = 0;
        } else if (++blocked_frames_ >= kBlockedFrames) {
            blocked_frames_ = 0;
            if (Object* label = bot::door_label_ahead(world_, *player, dir)) {
                // A shut door: a tap on its number, as the house asks.
                const std::string outcome = session_.press(*label);
                remark("a shut door on the way to " + name + ": tap its label " + label->path() +
                     (outcome.empty() ? std::string() : " (" + outcome + ")"));
            } else {
                const std::string where = place_and_screen();
                remark("blocked on the way to " + name + " " + where.substr(0, where.find(" in ")));
            }
        }
    }
    bot::push_stick(*input, bot::stick_towards(world_, *player, dir));
    walking_ = true;
}

std::string StoryBot::place_and_screen() {
    std::ostringstream s;
    s << std::fixed << std::setprecision(1);
    if (Object* player = world_.find_with_tag("Player")) {
        const vec3 p = player->position();
        s << "at (" << p.x << ", " << p.y << ", " << p.z << ") " << player->path();
    } else {
        s << "with no player body";
    }
    // What the body stands against: the solid shapes around it but the ground.
    if (Object* player = world_.find_with_tag("Player"); player && world_.service<PhysicsWorld>()) {
        int against = 0;
        for (Collider* c : world_.service<PhysicsWorld>()->overlap_box(
                 player->position() + vec3(0, 0.9f, 0), vec3(0.6f, 0.6f, 0.6f))) {
            if (c->isTrigger || &c->object() == player || c->object().is_descendant_of(player))
                continue;
            s << (against++ ? ", " : " against ") << c->object().path();
        }
    }
    auto* store = world_.service<SettingsStore>();
    s << " in " << last_scene_ << ", chapter " << (store ? store->get_int("Level") : 0);
    if (!last_objective_.empty()) s << ", objective \"" << last_objective_ << "\"";
    // The last screen: every text a player can see on it, in drawing order.
    s << "; on screen:";
    const std::vector<UiNode> nodes = collect_ui_nodes(world_);
    int shown = 0;
    for (const UiNode& n : nodes) {
        const Text* t = n.object ? n.object->get_component<Text>() : nullptr;
        if (!t || t->text().empty() || !t->active_and_enabled() ||
            !ui_visibility(world_, *n.object, &nodes))
            continue;
        s << (shown++ ? ", " : " ") << "\"" << t->text() << "\"";
    }
    if (shown == 0) s << " no text";
    return s.str();
}

bool StoryBot::level_failed(bot::UiLook& look) {
    auto* ui = world_.service<UiSystem>();
    if (!ui || world_.time_scale() > 0) return false;
    bool again = false;
    for (Button* b : ui->live_buttons()) {
        const std::string op = first_op(*b);
        if (op != "Restart_Button" && op != "Resume_Button" &&
            op.find("_Next_Button") == std::string::npos)
            continue;
        if (!ui_visibility(world_, b->object(), &look.nodes())) continue;
        if (op != "Restart_Button") return false;  // the pause menu or a win screen
        again = true;
    }
    return again;
}

void StoryBot::close_ad_card() {
    auto* ui = world_.service<UiSystem>();
    if (!ui) return;
    for (Button* b : world_.find_components<Button>()) {
        Object& o = b->object();
        if (o.name() != "Close" || !o.path().starts_with("/AdNet/") || !b->is_interactable()) continue;
        if (!ui_visibility(world_, o)) continue;
        // The ad stood in for the menu: once it is closed the win screen's
        // button is pressed again.
        if (ui->press(o)) {
            note("press  (" + o.path() + ")");
            menu_next_ = false;
        }
        return;
    }
}

bool StoryBot::act() {
    watch();
    if (menu_next_) {
        // The story is over once the menu has loaded; nothing more to press.
        auto* scenes = world_.service<SceneManager>();
        if (scenes && scenes->current_scene() == "Main_Menu" && finish_in_ == 0) finish_in_ = 3;
        if (finish_in_ == 0) {
            close_ad_card();  // in a window a full-screen ad may stand in front of the menu
            return true;
        }
    }
    if (finish_in_ > 0 && --finish_in_ == 0) return false;
    if (finish_in_ > 0) return true;
    // The UI as laid out now, looked at when a button needs it: nothing changes it until a press.
    bot::UiLook look(world_);
    // The habits' own lines tell what they did; they are no progress of the story.
    auto say = [this](const std::string& line) { remark(line); };
    if (level_failed(look)) {
        failed_ = true;
        return false;
    }
    if (tapper_ && tapper_->pending()) tapper_->before_frame(world_, look, say);
    if (ui_check_) ui_check_->look(world_, say);
    if (touch_check_) touch_check_->look(world_, say);
    // The restless child's own things wait for the task under way (and for a press to land).
    if (restless_ && (restless_->busy() || (!task_under_way_.try_get() && press_cooldown_ == 0)) &&
        restless_->act(world_, look, say)) {
        walking_ = false;
        return true;
    }
    if (press_cooldown_ > 0) {
        --press_cooldown_;
        return true;
    }
    if (train_.drive(world_, look, [this](const std::string& line) { note(line); })) return true;
    if (press_best_button(look)) {
        if (walking_) {
            world_.service<Input>()->set_axis("Horizontal", 0);
            world_.service<Input>()->set_axis("Vertical", 0);
            walking_ = false;
        }
        return true;
    }
    if (world_.time_scale() > 0) walk_to_station();
    if (task_under_way_.try_get() && waiting_for_.find("; the task under way") == std::string::npos)
        waiting_for_ += "; the task under way: " + current_task_;
    return true;
}

std::optional<int> StoryBot::before_frame(double max_seconds) {
    if (!started_) {
        started_ = true;
        note("start");
        if (goal_.start_chapter > 0) {
            // A player who got this far: the chapter reached and the character chosen.
            if (auto* store = world_.service<SettingsStore>()) {
                store->set_int("Level", goal_.start_chapter);
                if (store->get_int("Player") == 0) store->set_int("Player", 1);
            }
            note("chapter " + std::to_string(goal_.start_chapter) + " reached before; playing it from its card");
        }
    } else if (world_.time().real - last_progress_ > goal_.give_up_after) {
        out_ << "stuck: waited " << goal_.give_up_after << " s for " << waiting_for_ << "\n";
        out_ << "dead end " << place_and_screen() << "\n";
        return 1;
    } else if (max_seconds > 0 && world_.time().real > max_seconds) {
        out_ << "out of time: still waiting for " << waiting_for_ << "\n";
        out_ << "dead end " << place_and_screen() << "\n";
        return 1;
    }
    // The view the last frame drew: never from inside the scenery.
    if (std::string inside = camera_check_.look(world_); !inside.empty()) remark(inside);
    if (act()) return std::nullopt;
    if (std::string walks = walk_times_.finish(); !walks.empty()) remark(walks);
    if (touch_check_)
        remark("touch check: " + std::to_string(touch_check_->buttons_seen()) + " buttons, " +
               std::to_string(touch_check_->findings()) + " under " +
               std::to_string(int(bot::TouchCheck::kMinDp)) + " dp");
    if (failed_) {
        out_ << "dead end: the level failed " << place_and_screen() << "\n";
        return 1;
    }
    if (menu_next_)
        note("reached the end of chapter " + std::to_string(goal_.last_chapter) +
             (goal_.start_chapter > 0 ? ": back at the menu" : ": the whole story played, back at the menu"));
    else
        note("reached the end of chapter " + std::to_string(goal_.last_chapter));
    return 0;
}

int StoryBot::run(double max_seconds) {
    const float dt = 1.0f / static_cast<float>(session_.options().fps);
    for (;;) {
        if (stop_requested()) return 0;  // SIGTERM or SIGINT: a clean end, as a closed window
        if (std::optional<int> code = before_frame(max_seconds)) return *code;
        world_.frame(dt);
        session_.after_frame();  // as the window does after each frame: --watch samples here
    }
}

}  // namespace zd::app
