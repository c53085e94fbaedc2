#include "game/core/links.h"

#include "engine/trace/log.h"

namespace zd::game {

void open_url(World& world, const std::string& url) {
    // Wired to the system's link opener by the app.
    if (world.trace().enabled()) world.trace().emit("url", {{"url", url}});
}

}  // namespace zd::game
