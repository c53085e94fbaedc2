/*
 * Adds the controller component classes to a registry, each under a string equal to its class
 * name. The string is written out by hand, so renaming a class does not change the registered
 * name.
 */
#include "engine/controllers/register.h"

#include "engine/controllers/bicycle_camera.h"
#include "engine/controllers/bicycle_controller.h"
#include "engine/controllers/ride_destination.h"
#include "engine/controllers/follow_camera.h"
#include "engine/controllers/make_way.h"
#include "engine/controllers/third_person_controller.h"

namespace zd {

void register_controllers(Registry& registry) {
    registry.add<ThirdPersonController>("ThirdPersonController");
    registry.add<FollowCamera>("FollowCamera");
    registry.add<BicycleCamera>("BicycleCamera");
    registry.add<BicycleController>("BicycleController");
    registry.add<RideDestination>("RideDestination");
    registry.add<MakeWay>("MakeWay");
}

}  // namespace zd
