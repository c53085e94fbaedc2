#pragma once
// Fills a box-shaped area with copies of a walker template standing on the
// navigation mesh, each wandering between random reachable points of the
// area. Seeded through the world's random generator, so runs repeat.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace zd {

template <class C>
class ClassBuilder;
class NavAgent;
class NavMesh;

class CrowdGenerator : public Component {
  public:
    ObjectRef walker;  // template to copy
    std::int32_t count = 10;
    vec3 areaSize{20, 4, 20};  // in this object's space
    vec3 areaCenter{0};
    bool populateOnStart = true;
    float speedMin = 1.0f;  // each walker's agent speed, picked in range
    float speedMax = 1.6f;
    float pauseMin = 0.5f;  // rest at each point reached, picked in range
    float pauseMax = 3.0f;

    // Destroys the whole current population and spawns a new one at once.
    void regenerate();
    // Destroys the current population.
    void clear();
    // Live walkers, in spawn order.
    std::vector<Object*> population() const;
    int generations() const { return generations_; }

    // A random point of the area on the mesh (and, when from is given, one a
    // complete path from it reaches). False after a few misses.
    bool random_area_point(const NavMesh& mesh, vec3& out, const vec3* from = nullptr) const;

    static void describe(ClassBuilder<CrowdGenerator>& c);

  protected:
    void on_first_active() override;

  private:
    std::vector<ObjectRef> walkers_;
    int generations_ = 0;
};

// What a generated walker runs: rest, pick a point, walk there, repeat.
class CrowdWalker : public Component {
  public:
    float pauseMin = 0.5f;
    float pauseMax = 3.0f;
    float timer = 0;  // rest left, in seconds of game time

    static void describe(ClassBuilder<CrowdWalker>& c);

  protected:
    void on_frame() override;

  private:
    friend class CrowdGenerator;
    // The object's NavAgent (get_component), kept while the world's shape
    // holds: components join only by attaching and leave only at the end of
    // the frame after remove_component flags them, both changes of shape; a
    // flagged agent is looked for again.
    NavAgent* agent();

    CompRef<CrowdGenerator> owner_;
    NavAgent* agent_ = nullptr;
    std::uint64_t agent_shape_ = 0;
    bool agent_kept_ = false;
};

}  // namespace zd
