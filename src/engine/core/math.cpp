#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace zd {

quat euler_degrees(vec3 d) {
    // glm::angleAxis of each, to the bit, with no sine and cosine for an angle
    // of zero (they are the half angle itself, sign and all, and 1): keyed
    // rotations mostly turn about one or two of the axes.
    const vec3 half = glm::radians(d) * 0.5f;
    vec3 s = half, c(1);
    for (int i = 0; i < 3; ++i)
        if (half[i] != 0) s[i] = std::sin(half[i]), c[i] = std::cos(half[i]);
    const quat qx(c.x, kRight * s.x), qy(c.y, kUp * s.y), qz(c.z, kForward * s.z);
    return qy * qx * qz;
}

vec3 to_euler_degrees(const quat& q) {
    // Inverse of euler_degrees (Y * X * Z order).
    mat4 m = glm::mat4_cast(q);
    float x = std::asin(std::clamp(-m[2][1], -1.0f, 1.0f));
    float y, z;
    if (std::abs(m[2][1]) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    vec3 deg = glm::degrees(vec3(x, y, z));
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0) deg[i] += 360.0f;
    return deg;
}

quat look_rotation(vec3 dir, vec3 up) {
    if (glm::length(dir) < 1e-6f) return quat(1, 0, 0, 0);
    vec3 f = glm::normalize(dir);
    // The usual up is a unit already: normalising it changes nothing the test
    // below can see, to the bit.
    const vec3 n = up == kUp ? kUp : glm::normalize(up);
    if (std::abs(glm::dot(f, n)) > 0.9999f) up = std::abs(f.y) > 0.9f ? kForward : kUp;
    vec3 r = glm::normalize(glm::cross(up, f));
    vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
vec3 lerp(vec3 a, vec3 b, float t) { return a + (b - a) * clamp01(t); }
quat slerp(const quat& a, const quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

float move_towards(float current, float target, float max_delta) {
    if (std::abs(target - current) <= max_delta) return target;
    return current + (target > current ? max_delta : -max_delta);
}

vec3 move_towards(vec3 current, vec3 target, float max_delta) {
    vec3 d = target - current;
    float len = glm::length(d);
    if (len <= max_delta || len < 1e-9f) return target;
    return current + d / len * max_delta;
}

float angle_degrees(const quat& a, const quat& b) {
    float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

quat rotate_towards(const quat& from, const quat& to, float max_degrees) {
    float angle = angle_degrees(from, to);
    if (angle <= max_degrees || angle < 1e-6f) return to;
    return glm::slerp(from, to, max_degrees / angle);
}

}  // namespace zd
