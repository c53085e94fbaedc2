#pragma once
// Checks all content of a folder the way the game would load it: the build's
// scene list, every scene (every object, component, field and reference,
// every binding's operation), every prefab and every asset file. Each error
// names the file, object path, component and field. Uses the class
// registration and asset kinds registered so far.
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/scene/content_error.h"
#include "engine/scene/scene_plan.h"

namespace zd {

// A rule of the content beyond what loading checks, run on every scene that
// compiles (the game adds its own, e.g. how its screens and fades layer).
using SceneCheck = std::function<void(const ScenePlan&, ContentErrors&)>;

ContentErrors validate_content(const std::filesystem::path& content_dir, const std::vector<SceneCheck>& checks = {});

}  // namespace zd
