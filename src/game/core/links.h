#pragma once
// Opening the store, more-games and privacy links from game code.
#include <string>

#include "engine/core/world.h"

namespace zd::game {

// Hands the link to the system's opener (recorded, not opened, when headless).
void open_url(World& world, const std::string& url);

}  // namespace zd::game
