/*
 * Passes a link to the System service found in the world; without that service the link only
 * appears in an error line.
 */
#include "game/core/links.h"

#include "engine/system/system.h"
#include "engine/trace/log.h"

namespace zd::game {

void open_url(World& world, const std::string& url) {
    if (System* sys = world.service<System>())
        sys->open_url(url);
    else
        log_error("no system services to open " + url);
}

}  // namespace zd::game
