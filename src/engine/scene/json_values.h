#pragma once
// Reading plain values out of scene JSON: numbers, vectors, colours, euler
// rotations, enums by name. Each reader checks the JSON type and writes only
// when it fits, so the same call both validates and loads.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd {

bool read_float(const nlohmann::json& j, float& out, std::string& error);
bool read_int(const nlohmann::json& j, std::int32_t& out, std::string& error);
// [x, y] / [x, y, z] / [x, y, z, w]
bool read_vec(const nlohmann::json& j, float* out, int n, std::string& error);
// [x, y, z] euler degrees, or [x, y, z, w] as a quaternion
bool read_rotation(const nlohmann::json& j, quat& out, std::string& error);
// [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa"
bool read_colour(const nlohmann::json& j, Colour& out, std::string& error);
// A scale: [x, y, z] or one number for all three.
bool read_scale(const nlohmann::json& j, vec3& out, std::string& error);

// One element of a plain field kind (everything but references, assets and
// bindings). dst may be nullptr to check only.
bool read_plain(const FieldInfo& f, const nlohmann::json& j, void* dst, std::string& error);
bool is_plain_kind(FieldKind k);

}  // namespace zd
