#pragma once
// Checks all content of a folder the way the game would load it: the build's
// scene list, every scene (every object, component, field and reference,
// every binding's operation), every prefab and every asset file. Each error
// names the file, object path, component and field. Uses the class
// registration and asset kinds registered so far.
#include <filesystem>

#include "engine/scene/content_error.h"

namespace zd {

ContentErrors validate_content(const std::filesystem::path& content_dir);

}  // namespace zd
