#pragma once
// The game's four operations on the settings store. With no store attached
// (some tests) every key reads 0 and writes are dropped.
#include <cstdint>
#include <string_view>

#include "engine/core/world.h"
#include "game/core/keys.h"

namespace zd::game {

std::int32_t read_int(World& world, std::string_view key);
bool has_key(World& world, std::string_view key);
void write_int(World& world, std::string_view key, std::int32_t value);
void write_float(World& world, std::string_view key, float value);

// The character chosen: 1 = the girl, 2 = the boy, anything else = neither.
inline std::int32_t chosen_player(World& world) { return read_int(world, keys::kPlayer); }

}  // namespace zd::game
