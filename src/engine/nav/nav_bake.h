#pragma once
// Recast: triangle soup -> Detour tile data. Slow (tens of milliseconds to
// seconds); NavMesh::build caches the result so loading a scene skips it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/nav/nav_types.h"

namespace zd {

// Polygon flag of walkable ground in the baked data.
inline constexpr unsigned short kNavWalkFlag = 1;

// Detour data for one tile covering the whole geometry, or empty with error set.
std::vector<unsigned char> bake_nav_data(const NavGeometry& g, const NavBakeSettings& s,
                                         std::string* error = nullptr);

// How many bakes ran in this process (cache hits do not count).
std::uint64_t nav_bake_count();

}  // namespace zd
