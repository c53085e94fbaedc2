#pragma once
// Vector and rotation helpers on glm, with the conventions of our scenes:
// +Y up, +Z forward, angles in degrees where content gives them.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace zd {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;
using glm::mat4;

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Colour&) const = default;
};

inline constexpr vec3 kUp{0, 1, 0};
inline constexpr vec3 kForward{0, 0, 1};
inline constexpr vec3 kRight{1, 0, 0};

// Rotation from Euler angles in degrees, applied Z, then X, then Y.
quat euler_degrees(vec3 degrees);
vec3 to_euler_degrees(const quat& q);

// A rotation whose forward (+Z) looks along dir with the given up.
quat look_rotation(vec3 dir, vec3 up = kUp);

float lerp(float a, float b, float t);
vec3 lerp(vec3 a, vec3 b, float t);  // t clamped to 0..1
quat slerp(const quat& a, const quat& b, float t);
float move_towards(float current, float target, float max_delta);
vec3 move_towards(vec3 current, vec3 target, float max_delta);
quat rotate_towards(const quat& from, const quat& to, float max_degrees);
float angle_degrees(const quat& a, const quat& b);
float clamp01(float v);

}  // namespace zd
