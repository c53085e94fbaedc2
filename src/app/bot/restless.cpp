/*
 * Plays a fidgety child between the story's steps. act() is called again and again: it starts an
 * episode of one to three antics, then moves the current one on by a frame, and returns true as
 * long as the story bot should hold back. begin_next() draws an antic, the method of that antic
 * drives it through stage_ and frames_, and finish() clears both for the next. If an antic walked
 * the player away, the episode ends with a walk back to where it began.
 */
#include "app/bot/restless.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "app/bot/stick.h"
#include "engine/controllers/bicycle_controller.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/visibility.h"

namespace zd::app::bot {

namespace {

// Rolled once each time the child is armed; water not seen before skips the roll.
constexpr float kEpisodeChance = 0.75f;  // of a step being followed by some restlessness
constexpr int kMostAntics = 3;
constexpr float kWaterReach = 60;  // metres: water this near draws the child's walks
constexpr int kLongestWait = 600;  // frames the way back waits for the child's controls
// Buttons off the story's way that a child may tap between its steps, and
// the one that takes each back (none: the story bot finds its way on).
struct OffWay {
    std::string_view op, undo;
};
constexpr OffWay kOffWay[] = {
    {"pause_Button", "Resume_Button"},
    {"Exit_Button", "No_Button"},
    {"Sound_Button", ""},
};

bool binds(const Button& b, std::string_view op) {
    for (auto& bind : b.onClick)
        if (bind.operation == op) return true;
    return false;
}

std::string label_or_name(Object& o) {
    if (auto* t = o.get_component_in_children<Text>(); t && !t->text().empty())
        return "\"" + t->text() + "\"";
    return o.name();
}

// An object counts as under itself, so the player's own colliders are ruled out whether they sit
// on the player or on a child object.
bool under(const Object& o, const Object& root) {
    for (const Object* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

bool is_water(const Object& o) {
    for (auto& c : o.components())
        if (c->class_info() && c->class_info()->name == "Water_Detection") return true;
    return false;
}

}  // namespace

// Finds a live button bound to op that a player could really press: interactable, visible, and the
// control found at its own press point, so a covered one does not count. Null when there is none.
// act() also uses it with pause_Button to tell whether the child has the controls.
Button* RestlessChild::seen(World& world, UiLook& look, const std::string& op) {
    auto* ui = world.service<UiSystem>();
    if (!ui) return nullptr;
    for (Button* b : ui->live_buttons()) {
        if (!b->is_interactable() || !binds(*b, op)) continue;
        const std::vector<UiNode>& nodes = look.nodes();
        if (!ui_visibility(world, b->object(), &nodes)) continue;
        if (ui->control_at(UiSystem::press_point(b->object(), nodes), nodes) != b) continue;
        return b;
    }
    return nullptr;
}

// True when a water collider comes within reach for the first time; each one draws the child only
// once. The list of water is gathered again only when the world's shape version changes.
bool RestlessChild::new_water_near(World& world, const Object& player) {
    if (water_shape_ != world.shape_version()) {
        water_.clear();
        for (Collider* c : world.find_components<Collider>(true))
            if (is_water(c->object())) water_.push_back(c);
        water_shape_ = world.shape_version();
    }
    bool fresh = false;
    for (const Collider* c : water_) {
        // Inactive water is passed over without being marked as seen, so it can still draw the
        // child once it is switched on.
        if (!c->active_and_enabled() || water_seen_.count(c)) continue;
        const vec3 d = c->world_center() - player.position();
        // Height is ignored. The loop goes on after a hit, so several waters reached together are
        // all marked and start one episode, not one each.
        if (glm::length(vec2(d.x, d.z)) < kWaterReach) fresh = water_seen_.insert(c).second;
    }
    return fresh;
}

bool RestlessChild::act(World& world, UiLook& look, const Note& note) {
    if (!busy()) {
        // Free play: the child can walk (the controls, with their pause
        // button, are there) and the game runs.
        Object* p = world.find_with_tag("Player");
        if (!p || !world.time().runs()) return false;
        // Both flags outlast this call, so water noticed while the pause button is out of sight
        // still starts an episode when the button is back.
        if (new_water_near(world, *p)) armed_ = to_water_ = true;
        if (!armed_ || !seen(world, look, "pause_Button")) return false;
        // Cleared before the roll, so a lost roll is not tried again on the next frame.
        armed_ = false;
        if (!to_water_ && random_.value() > kEpisodeChance) return false;
        // Gives 1, 2 or 3, the upper bound being exclusive.
        antics_left_ = random_.range(1, kMostAntics + 1);
        // Where go_back() will lead, taken before any antic can move the player.
        home_ = world.find_with_tag("Player")->position();
        walked_ = false;
        episode_ = true;
    }
    if (antic_ == Antic::None) {
        if (antics_left_ == 0) {
            Object* p = world.find_with_tag("Player");
            // Antics that never walked leave nothing to undo, so the episode ends here. It also
            // ends here after the way back, which clears walked_ as it starts.
            if (!walked_ || !p) {
                episode_ = false;
                return false;
            }
            // Back to the way once the antics took the body anywhere, as soon
            // as it can walk again (a pause's ad may still cover the game).
            if (!world.time().runs() || !seen(world, look, "pause_Button")) {
                if (++waited_ < kLongestWait) return true;
                episode_ = false;
                return false;
            }
            waited_ = 0;
            walked_ = false;
            antic_ = Antic::Return;
            frames_ = 360;
            stuck_frames_ = 0;
            last_place_ = p->position();
            note("restless: goes back to the way");
            return true;
        }
        // Counted before it begins, so an antic that comes to nothing still uses up its turn and
        // the episode is sure to end.
        --antics_left_;
        begin_next(world, look, note);
        return true;
    }
    Object* player = world.find_with_tag("Player");
    // Only the walking antics need the controls to be there. A pause takes the game out of play
    // itself, so the same test would cut it short.
    switch (antic_) {
        case Antic::Return:
        case Antic::Wander:
        case Antic::Charge:
            // Something took the controls (a station walked into, the level
            // failed): the story bot carries on from here.
            if (!player || !world.time().runs() || !seen(world, look, "pause_Button")) {
                // Drops the antics still to come and the way back too, so that the story bot gets
                // the turn at once.
                antics_left_ = 0;
                walked_ = false;
                episode_ = false;
                finish(world);
                return false;
            }
            if (antic_ == Antic::Return) {
                go_back(world, *player, note);
                break;
            }
            if (antic_ == Antic::Wander)
                wander(world, *player, note);
            else
                charge(world, *player, note);
            break;
        case Antic::Pause:
            pause(world, look, note);
            break;
        case Antic::Tap:
            tap(world, look, note);
            break;
        case Antic::Background:
            background(world, note);
            break;
        case Antic::None:
            break;
    }
    return true;
}

// Draws 0 to 4: wander, run at something, pause, tap or go to the background. A run that finds no
// target matches none of the later cases and ends up in the background, and a run drawn on a
// bicycle becomes a wander.
void RestlessChild::begin_next(World& world, UiLook& look, const Note& note) {
    Object* player = world.find_with_tag("Player");
    stage_ = 0;
    int pick = random_.range(0, 5);
    const bool on_bike = player && player->get_component<BicycleController>();
    // Near water a child is drawn to its edge: every walk goes there.
    bool water_near = false;
    if (player && !on_bike)
        for (Collider* c : world.find_components<Collider>())
            if (c->active_and_enabled() && is_water(c->object())) {
                const vec3 d = c->world_center() - player->position();
                water_near = water_near || glm::length(vec2(d.x, d.z)) < kWaterReach;
            }
    // Water in reach turns a wander into a run at it. Water just discovered does so whatever was
    // drawn, but only for this one antic, as the flag is cleared next.
    if (water_near && (pick == 0 || to_water_)) pick = 1;
    to_water_ = false;
    if (pick == 0 || (pick == 1 && on_bike)) {
        antic_ = Antic::Wander;
        walked_ = true;
        frames_ = random_.range(on_bike ? 30 : 60, on_bike ? 90 : 180);
        // A random angle in radians makes a level heading of length 1.
        const float a = random_.range(0.0f, 6.2831853f);
        heading_ = vec3(std::cos(a), 0, std::sin(a));
        note("restless: wanders off the path");
        return;
    }
    if (pick == 1 && player) {
        // The water's edge now and then, otherwise a fence, a wall or
        // whatever else stands nearby at the child's height.
        const vec3 at = player->position();
        struct Near {
            float d;
            Collider* c;
        };
        std::vector<Near> solid, water;
        for (Collider* c : world.find_components<Collider>()) {
            if (!c->active_and_enabled() || under(c->object(), *player)) continue;
            vec3 d = c->world_center() - at;
            const float flat = glm::length(vec2(d.x, d.z));
            if (is_water(c->object())) {
                if (flat < kWaterReach) water.push_back({flat, c});
            } else if (!c->isTrigger && flat > 2 && flat < 20 && std::abs(d.y) < 2.5f) {
                solid.push_back({flat, c});
            }
        }
        auto nearest = [](const Near& a, const Near& b) { return a.d < b.d; };
        std::sort(solid.begin(), solid.end(), nearest);
        std::sort(water.begin(), water.end(), nearest);
        Collider* to = nullptr;
        if (!water.empty()) {
            to = water.front().c;
            target_name_ = "the water's edge at " + to->object().path();
        } else if (!solid.empty()) {
            // One of the six nearest at most, so the child does not run at the same thing each
            // time. With three candidates the index is 0 to 2.
            to =
                solid[std::size_t(random_.range(0, int(std::min<std::size_t>(solid.size(), 6))))].c;
            target_name_ = to->object().path();
        }
        if (to) {
            antic_ = Antic::Charge;
            walked_ = true;
            // The centre as it is now; a target that moves is not followed. The limit below comes
            // to 20 frames a metre: 30 m gives 600, 10 m gives 200 and is raised to 240, and 50 m
            // gives 1000 and is cut to 900.
            target_ = to->world_center();
            // Long enough to get there at a walk, and a little more.
            frames_ = std::clamp(
                int(glm::length(vec2(target_.x - at.x, target_.z - at.z)) / 3.0f * 60.0f), 240,
                900);
            stuck_frames_ = 0;
            last_place_ = at;
            note("restless: runs at " + target_name_);
            return;
        }
    }
    if (pick == 2) {
        antic_ = Antic::Pause;
        return;
    }
    if (pick == 3) {
        antic_ = Antic::Tap;
        return;
    }
    antic_ = Antic::Background;
    (void)look;
}

// Holds the one heading until the frames run out. On a bicycle the stick's forward part stays
// between 0.5 and 1, so the ride never stops or reverses: a heading with z = -0.6 gives 0.8.
void RestlessChild::wander(World& world, Object& player, const Note&) {
    Input* input = world.service<Input>();
    if (!input) return finish(world);
    if (player.get_component<BicycleController>())
        push_stick(*input, {heading_.x, 0.5f + 0.5f * std::abs(heading_.z)});
    else
        push_stick(*input, stick_towards(world, player, heading_));
    if (--frames_ <= 0) finish(world);
}

// Pushes the stick towards target and returns the level distance still to go. It also counts the
// frames in a row in which the player moved less than a centimetre; one longer move sets the count
// back to 0. Callers must reset stuck_frames_ and last_place_ before a new walk.
float RestlessChild::head_for(World& world, Input& input, Object& player, vec3 target) {
    const vec3 at = player.position();
    vec3 to = target - at;
    to.y = 0;
    push_stick(input, stick_towards(world, player, to));
    stuck_frames_ = glm::length(at - last_place_) < 0.01f ? stuck_frames_ + 1 : 0;
    last_place_ = at;
    return glm::length(to);
}

void RestlessChild::charge(World& world, Object& player, const Note& note) {
    Input* input = world.service<Input>();
    if (!input) return finish(world);
    const float left = head_for(world, *input, player, target_);
    // Tested before the distance, because a solid target stops the player short of its centre; 15
    // frames without progress count as having hit it.
    if (stuck_frames_ >= 15) {
        note("restless: ran into " + target_name_ + " and stopped there");
        return finish(world);
    }
    if (left < 0.8f || --frames_ <= 0) finish(world);
}

void RestlessChild::go_back(World& world, Object& player, const Note& note) {
    Input* input = world.service<Input>();
    if (!input) return finish(world);
    if (player.get_component<BicycleController>())
        return finish(world);  // the ride finds its own way
    const float left = head_for(world, *input, player, home_);
    // Allows twice the standstill that charge() does. Giving up is no failure: the note is written
    // and the story goes on from wherever the player stands.
    if (left < 0.5f || stuck_frames_ >= 30 || --frames_ <= 0) {
        if (left >= 0.5f) note("restless: could not get all the way back; plays on from here");
        finish(world);
    }
}

// Goes through the pause menu in stages: pause, perhaps the exit button and its refusal, then
// resume. Between stages frames_ counts down, so the presses come at a player's pace.
void RestlessChild::pause(World& world, UiLook& look, const Note& note) {
    auto* ui = world.service<UiSystem>();
    if (frames_ > 0) {
        --frames_;
        return;
    }
    // Looks the button up afresh at each press, as the menu changes between stages. False when it
    // cannot be reached or does not take the press.
    auto press = [&](const std::string& op) {
        Button* b = seen(world, look, op);
        if (!b || !ui || !ui->press(b->object())) return false;
        note("restless: press " + label_or_name(b->object()) + " (" + b->object().path() + ") -> " +
             op);
        return true;
    };
    switch (stage_) {
        case 0:
            if (!press("pause_Button")) return finish(world);
            frames_ = random_.range(20, 90);
            stage_ = 1;
            return;
        case 1:
            // Exit is tried four times in ten. If it cannot be pressed, the antic goes straight on
            // to resuming.
            if (random_.value() < 0.4f && press("Exit_Button")) {
                frames_ = random_.range(15, 60);
                stage_ = 2;
            } else {
                stage_ = 3;
            }
            return;
        case 2:
            // The result is not needed: with or without this press, the next stage tries to
            // resume.
            press("No_Button");
            frames_ = random_.range(15, 40);
            stage_ = 3;
            return;
        default:
            press("Resume_Button");
            return finish(world);
    }
}

// Stage 0 taps something off the story's way and stage 1, after a short wait, takes it back if
// that needs a second button.
void RestlessChild::tap(World& world, UiLook& look, const Note& note) {
    auto* ui = world.service<UiSystem>();
    if (!ui) return finish(world);
    if (frames_ > 0) {
        --frames_;
        return;
    }
    if (stage_ == 0) {
        std::vector<std::pair<Button*, std::string_view>> offered;
        for (const OffWay& o : kOffWay)
            if (Button* b = seen(world, look, std::string(o.op))) offered.push_back({b, o.undo});
        const auto* screen = world.service<Screen>();
        // With a screen, half the taps land anywhere even when buttons are on offer. Without one,
        // a button is taken whenever there is one.
        if (offered.empty() || (screen && random_.value() < 0.5f)) {
            // Anywhere at all: the world, a label, a control, nothing.
            const vec2 at{random_.range(0.0f, float(screen ? screen->width : 1280)),
                          random_.range(0.0f, float(screen ? screen->height : 720))};
            if (ui->tap(at))
                note("restless: taps the screen at (" + std::to_string(int(at.x)) + ", " +
                     std::to_string(int(at.y)) + ")");
            // Otherwise stage 1 would press the undo button left over from an earlier tap.
            undo_.clear();
        } else {
            auto [b, undo] = offered[std::size_t(random_.range(0, int(offered.size())))];
            if (!ui->press(b->object())) return finish(world);
            note("restless: press " + label_or_name(b->object()) + " (" + b->object().path() +
                 "), not on the way");
            undo_ = std::string(undo);
        }
        frames_ = random_.range(15, 60);
        stage_ = 1;
        return;
    }
    // Looked up again because the screen may have changed during the wait; if the button is out of
    // reach, nothing is pressed.
    if (!undo_.empty())
        if (Button* b = seen(world, look, undo_); b && ui->press(b->object()))
            note("restless: press " + label_or_name(b->object()) + " (" + b->object().path() +
                 ") -> " + undo_);
    finish(world);
}

// Tells the world the app has left the foreground, waits 10 to 89 frames, then tells it the app is
// back. The antic cannot finish between the two, so each departure is matched by a return.
void RestlessChild::background(World& world, const Note& note) {
    if (stage_ == 0) {
        world.notify_app_state(false);
        note("restless: goes to the background");
        frames_ = random_.range(10, 90);
        stage_ = 1;
        return;
    }
    if (--frames_ > 0) return;
    world.notify_app_state(true);
    note("restless: comes back to the game");
    finish(world);
}

// Ends the current antic but not the episode: antics_left_ and walked_ stay, and the next act()
// call decides what follows.
void RestlessChild::finish(World& world) {
    // The walking antics leave the stick pushed, so it is centred here. This has to come before
    // antic_ is cleared, which tells which antic it was.
    if ((antic_ == Antic::Wander || antic_ == Antic::Charge || antic_ == Antic::Return))
        if (Input* input = world.service<Input>()) push_stick(*input, vec2(0));
    antic_ = Antic::None;
    stage_ = 0;
    // pause() and tap() read frames_ as a wait before their first stage, and begin_next() does not
    // reset it for them.
    frames_ = 0;
}

}  // namespace zd::app::bot
