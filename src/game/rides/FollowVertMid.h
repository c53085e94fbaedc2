#pragma once
// The train track: turns the vertices of its own object's model into the
// track's waypoints (each the midpoint of a vertex and the next) and holds
// the train's current speed. The track sits at the world origin unrotated,
// so its model space is world space.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/model_asset.h"

namespace zd::game {

class FollowVertMid : public Component {
  public:
    std::vector<vec3> wayPoints;
    float TrainSpeed = 0;
    // The track the trains drive; the last one created wins.
    static FollowVertMid* Instance;

    static void describe(ClassBuilder<FollowVertMid>& c) {
        c.field("wayPoints", &FollowVertMid::wayPoints).field("TrainSpeed", &FollowVertMid::TrainSpeed);
    }

  protected:
    void on_created() override;
    void on_first_active() override;
    void on_destroyed() override;

  private:
    std::int32_t currentWayPoint = 0;
    std::vector<vec3> trackVerts;
    std::shared_ptr<ModelAsset> track;
};

}  // namespace zd::game
