#pragma once
// What every task station shares: who counts as the player, how a station
// reacts to the player body in its trigger (the four variants), and the steps
// that take a task out of play and hand over to the next one.
//
// A station's component calls these from its trigger hooks:
//   prompt          on_trigger_stay: prompt_stay;    on_trigger_exit: prompt_exit
//   guarded prompt  on_trigger_stay: guarded_stay;   on_trigger_exit: guarded_exit
//   gated prompt    on_trigger_stay: gated_stay;     on_trigger_exit: gated_exit (where it has one)
//   enter           on_trigger_enter: if (is_player_body(body)) start its sequence
#include <string_view>

#include "engine/core/handle.h"

namespace zd {
class Collider;
class Object;
}  // namespace zd

namespace zd::game::station {

inline constexpr std::string_view kPlayerTag = "Player";
inline constexpr std::string_view kTrailName = "Trail";
inline constexpr std::string_view kBeaconName = "Beacon";

// The body's object carries exactly the tag "Player".
bool is_player_body(const Collider& body);

// Prompt: shown on every physics step the player body is inside, hidden when
// it leaves. A prompt that is gone is reported once, like any empty reference.
void prompt_stay(const Collider& body, const ObjectRef& prompt);
void prompt_exit(const Collider& body, const ObjectRef& prompt);

// Guarded prompt: the same, but a destroyed prompt is silently left alone
// (stations that destroy their prompt when pressed).
void guarded_stay(const Collider& body, const ObjectRef& prompt);
void guarded_exit(const Collider& body, const ObjectRef& prompt);

// Gated prompt: the station waits for other characters before it offers the
// prompt. Waiting shows the wait panel over the objective entry; Ready swaps
// the wait panel for the prompt; Undecided (some but not all have arrived)
// changes nothing.
enum class Gate { Waiting, Ready, Undecided };
void gated_stay(const Collider& body, Gate gate, const ObjectRef& task, const ObjectRef& wait_panel,
                const ObjectRef& prompt);
void gated_exit(const Collider& body, const ObjectRef& wait_panel, const ObjectRef& prompt);

// --- taking the task out of play ---
// The box trigger on the station's own object stops reacting.
void disable_trigger(Object& station);
// The marker on the ground (child 0), with the station's own guide trail and
// beacon (its children named "Trail" and "Beacon") where it has them;
// hide_markers also child 1.
void hide_ground_marker(Object& station);
void hide_markers(Object& station);

// --- handing over ---
// Task complete on the chapter's current Ui_Manager (screen, ad, counter).
void complete_task();
// The chapter's last station: the win screen of holder's Ui_Manager after 2 s.
bool pass_level(const ObjectRef& ui_holder);
// A failed task: the level-failed screen of holder's Ui_Manager after 2 s.
bool fail_level(const ObjectRef& ui_holder);

}  // namespace zd::game::station
