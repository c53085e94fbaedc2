/*
 * Looks up the settings store on every call and forwards to it, so no pointer to the store is kept
 * here.
 */
#include "game/core/prefs.h"

#include "engine/store/settings_store.h"

namespace zd::game {

std::int32_t read_int(World& world, std::string_view key) {
    SettingsStore* s = world.service<SettingsStore>();
    return s ? s->get_int(key) : 0;
}

// Tells a stored 0 from an absent key, which read_int cannot do. Without a store it is false, so
// callers fall back to their defaults.
bool has_key(World& world, std::string_view key) {
    SettingsStore* s = world.service<SettingsStore>();
    return s && s->has(key);
}

void write_int(World& world, std::string_view key, std::int32_t value) {
    if (SettingsStore* s = world.service<SettingsStore>()) s->set_int(key, value);
}

void write_float(World& world, std::string_view key, float value) {
    if (SettingsStore* s = world.service<SettingsStore>()) s->set_float(key, value);
}

}  // namespace zd::game
