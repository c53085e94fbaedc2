/*
 * Adds the parental gate, the grown-ups' settings and the subtitle sizing to the registry, each
 * under its class name.
 */
#include "game/settings/register.h"

#include "game/settings/Grownups_Settings.h"
#include "game/settings/Parental_Gate.h"
#include "game/settings/Subtitle_Size.h"

namespace zd::game {

void register_game_settings(Registry& r) {
    r.add<Parental_Gate>("Parental_Gate");
    r.add<Grownups_Settings>("Grownups_Settings");
    r.add<Subtitle_Size>("Subtitle_Size");
}

}  // namespace zd::game
