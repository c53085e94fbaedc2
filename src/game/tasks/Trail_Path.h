#pragma once
// Lays a guide trail's pieces along a few waypoints, so a trail is a few
// lines of content rather than an object per piece. The pieces are made when
// the scene is compiled, as children of this object named P00, P01, ... in
// order (animators that pulse them address them by those names), so the
// game, the validator and the Trail beside this component all see them as if
// they had been written by hand.
//
//   {"name": "Trail_Tickets", "components": [{"class": "Trail"}, {"class": "Trail_Path",
//     "fields": {"Waypoints": [[0, 0.06, 0], [0, 0.06, -8], [5, 0.06, -8]], "Spacing": 1.2}}]}
//
// Waypoints are local to this object, like any child's position. A piece
// sits on every waypoint; each leg between two is split evenly into the
// fewest steps no longer than Spacing.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd::game {

class Trail_Path : public Component {
  public:
    std::vector<vec3> Waypoints;
    float Spacing = 1.0f;                   // metres, at most, between neighbouring pieces
    std::string Piece = "ch1/trail_piece";  // the prefab of one piece

    static void describe(ClassBuilder<Trail_Path>& c);

    // Where the pieces go, in order; empty with error set when the
    // waypoints cannot make a trail.
    static std::vector<vec3> pieces(const std::vector<vec3>& waypoints, float spacing,
                                    std::string& error);
};

}  // namespace zd::game
