#pragma once
// Small readers for asset parsers: optional keys with checked types, and a
// check that a file has no keys nobody reads (typos). Each returns false
// with error set when a key is present but wrong; a missing key keeps out.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace zd {

bool check_keys(const nlohmann::json& j, std::initializer_list<std::string_view> allowed, std::string& error);
bool get_float(const nlohmann::json& j, const char* key, float& out, std::string& error);
bool get_int(const nlohmann::json& j, const char* key, int& out, std::string& error);
bool get_bool(const nlohmann::json& j, const char* key, bool& out, std::string& error);
bool get_string(const nlohmann::json& j, const char* key, std::string& out, std::string& error);
bool get_vec3(const nlohmann::json& j, const char* key, vec3& out, std::string& error);
bool get_rotation(const nlohmann::json& j, const char* key, quat& out, std::string& error);
bool get_scale(const nlohmann::json& j, const char* key, vec3& out, std::string& error);
bool get_colour(const nlohmann::json& j, const char* key, Colour& out, std::string& error);

}  // namespace zd
