/*
 * Enters the thirteen component classes of the rides in the registry passed in, each under a
 * string equal to its class name.
 */
#include "game/rides/register.h"

#include "game/rides/EditorPathScript.h"
#include "game/rides/Elephant_Ride.h"
#include "game/rides/FloatBalloon.h"
#include "game/rides/FollowVertMid.h"
#include "game/rides/Force.h"
#include "game/rides/MoveOnPathScript.h"
#include "game/rides/PathFollower.h"
#include "game/rides/Ride_Stop.h"
#include "game/rides/TrainCollider.h"
#include "game/rides/TrainManager.h"
#include "game/rides/Train_Ride.h"
#include "game/rides/Plane_Animation.h"
#include "game/rides/Wheel_Rotation.h"

namespace zd::game {

// A new ride component needs its header included above and a line here. Class and string are given
// separately and the compiler does not compare them, so a misspelt name still builds and registers
// the class under the wrong key.
void register_game_rides(Registry& registry) {
    registry.add<EditorPathScript>("EditorPathScript");
    registry.add<MoveOnPathScript>("MoveOnPathScript");
    registry.add<FollowVertMid>("FollowVertMid");
    registry.add<PathFollower>("PathFollower");
    registry.add<Plane_Animation>("Plane_Animation");
    registry.add<Wheel_Rotation>("Wheel_Rotation");
    registry.add<FloatBalloon>("FloatBalloon");
    registry.add<Force>("Force");
    registry.add<Elephant_Ride>("Elephant_Ride");
    registry.add<Train_Ride>("Train_Ride");
    registry.add<TrainManager>("TrainManager");
    registry.add<TrainCollider>("TrainCollider");
    registry.add<Ride_Stop>("Ride_Stop");
}

}  // namespace zd::game
