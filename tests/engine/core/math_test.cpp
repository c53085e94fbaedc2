#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zd {
namespace {

// Angles the compiler cannot see, so that both sides work out their sines at run time.
vec3 unseen(vec3 v) {
    volatile float x = v.x, y = v.y, z = v.z;
    return {x, y, z};
}

// Saved poses and replays compare rotations to the bit, so euler_degrees
// must stay exactly glm's Y * X * Z of axis turns, zero angles of either sign included.
TEST(EulerDegrees, IsGlmsProductOfAxisTurnsToTheBit) {
    const vec3 cases[] = {{0, 0, 0},    {-0.0f, 0, 0},   {0, -0.0f, -0.0f}, {0, 30, 0},
                          {24, 0, 0},   {-24, -0.0f, 0}, {0, 0, 90},        {-6, 8, 0},
                          {10, 20, 30}, {0, 180, -0.0f}, {359, -720, 0.5f}, {1e-30f, 0, 0}};
    for (vec3 seen : cases) {
        const vec3 d = unseen(seen);
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
        const vec3 r = glm::radians(d);
        const quat want =
            glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
        const quat got = euler_degrees(d);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << got.w << " " << got.x << " " << got.y << " " << got.z;
    }
}

// look_rotation takes the usual up as it is rather than normalising it: the
// rotation must be to the bit what normalising every up gave, also for a
// heading straight up or down (where the up is swapped), an up with a negative
// zero and ups that do need normalising.
TEST(LookRotation, TheUsualUpGivesWhatNormalisingItGave) {
    auto normalising = [](vec3 dir, vec3 up) {
        if (glm::length(dir) < 1e-6f) return quat(1, 0, 0, 0);
        vec3 f = glm::normalize(dir);
        if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f)
            up = std::abs(f.y) > 0.9f ? kForward : kUp;
        vec3 r = glm::normalize(glm::cross(up, f));
        return glm::normalize(glm::quat_cast(glm::mat3(r, glm::cross(f, r), f)));
    };
    const vec3 dirs[] = {{1, 0, 0},     {0, 0, -1},     {-0.0f, 0, 1},     {0.6f, 0, 0.8f},
                         {3, 0.5f, -2}, {0, 1, 0},      {0, -1, 0},        {1e-3f, 1, 0},
                         {0, -5, 1e-4f}, {-1, -1, -1},  {1e-7f, 0, 1e-7f}, {0, 0, 0}};
    for (vec3 up : {kUp, vec3(-0.0f, 1, -0.0f), vec3(0, 2, 0), vec3(1, 1, 0)}) {
        for (vec3 seen : dirs) {
            const vec3 d = unseen(seen);
            const vec3 u = unseen(up);
            SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z << " up " << u.x << ", " << u.y);
            const quat want = normalising(d, u);
            const quat got = look_rotation(d, u);
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                << got.w << " " << got.x << " " << got.y << " " << got.z;
        }
    }
}

}  // namespace
}  // namespace zd
