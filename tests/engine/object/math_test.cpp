#include "engine/object/math.h"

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

}  // namespace
}  // namespace zd
