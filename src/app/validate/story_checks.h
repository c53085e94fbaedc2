#pragma once
// Rules of the story's content that only show when somebody plays it, checked
// by `zooday validate` so the next such fault is found without a person:
//
// - trails: every guide trail ends at its station (its last piece within
//   kTrailEndReach metres), starts where the player stands when it shows (a
//   hand-over point: another station of its chapter or a player's start,
//   within kTrailStartReach), keeps its pieces on the ground, and runs clear
//   of furniture and people;
// - hazards: a trigger that fails the level (the pond's water) cannot be
//   walked into from outside without passing a solid collider;
// - prompts: a button that starts a station's task lies under the controls
//   overlay (what the stations hide when a task begins) or in one group with
//   its station, so nothing leaves it on screen once the task runs;
// - objectives: every objective entry (an image named "Obj_...") of a
//   chapter lies in the chapter's objective panel, which its screens hide;
// - markers: a station's ring is not under paving or a person, its beacon
//   not on somebody's head.
//
// A station is an object with a box trigger and a child named "Marker".
#include <string_view>

#include "engine/scene/content_error.h"
#include "engine/scene/scene_plan.h"

namespace zd::app {

inline constexpr float kTrailEndReach = 5.0f;
inline constexpr float kTrailStartReach = 8.0f;
inline constexpr std::string_view kObjectivePrefix = "Obj_";

void check_trails(const ScenePlan& plan, ContentErrors& errors);
void check_hazards(const ScenePlan& plan, ContentErrors& errors);
void check_prompts(const ScenePlan& plan, ContentErrors& errors);
void check_objectives(const ScenePlan& plan, ContentErrors& errors);
void check_markers(const ScenePlan& plan, ContentErrors& errors);

}  // namespace zd::app
