// The light and the sky through the day: the first listed moment whose
// object is active holds, the first one at once and later ones eased over.
#include "game/world/Story_Light.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"

namespace zd::test {
namespace {

TEST(StoryLight, TheFirstActiveMomentHoldsAndLaterOnesAreEasedTo) {
    World world;
    Object* sun = world.create_object("Sun");
    auto* light = sun->add_component<Light>();
    Object* cam = world.create_object("Camera");
    auto* camera = cam->add_component<Camera>();
    Object* home = world.create_object("Chapter1");
    Object* ride = world.create_object("Ride_Home");
    Object* bed = world.create_object("Bedtime", ride);
    ride->set_active(false);
    bed->set_active(false);
    auto* story = sun->add_component<game::Story_Light>();
    story->sun = light;
    story->moments = {bed, ride, home};  // most particular first
    const Colour night{0.1f, 0.1f, 0.3f, 1}, dusk{1, 0.6f, 0.4f, 1}, morning{0.8f, 0.9f, 1, 1};
    story->skies = {night, dusk, morning};
    story->intensities = {0.4f, 0.9f, 0.8f};
    story->sunAngles = {{55, 0, 0}, {15, 70, 0}, {35, -110, 0}};
    story->blend = 1;
    world.frame(0.02f);
    EXPECT_EQ(story->current(), 2);
    EXPECT_EQ(camera->clear_colour, morning) << "the first moment at once";
    EXPECT_NEAR(light->intensity, 0.8f, 1e-5f);
    // The ride home begins, the morning's object still about: the ride's moment
    // comes first in the list.
    ride->set_active(true);
    world.frame(0.02f);
    EXPECT_EQ(story->current(), 1);
    EXPECT_NE(camera->clear_colour, dusk) << "eased, not cut";
    for (int i = 0; i < 60; ++i) world.frame(0.02f);
    EXPECT_EQ(camera->clear_colour, dusk);
    EXPECT_NEAR(light->intensity, 0.9f, 1e-5f);
    EXPECT_LT(angle_degrees(sun->rotation(), quat(glm::radians(vec3(15, 70, 0)))), 0.01f);
    // Bedtime under a frozen screen still gets there: the ease runs on real time.
    bed->set_active(true);
    world.set_time_scale(0);
    for (int i = 0; i < 60; ++i) world.frame(0.02f);
    EXPECT_EQ(story->current(), 0);
    EXPECT_EQ(camera->clear_colour, night);
}

}  // namespace
}  // namespace zd::test
