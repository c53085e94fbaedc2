#pragma once
// Builds the objects of a plan into a world, a few at a time if asked, all
// unborn: nothing of the new scene runs until the caller brings the roots to
// life. References are filled once every object exists.
#include <cstddef>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/scene_plan.h"

namespace zd {

class SceneBuilder {
public:
    SceneBuilder(World& world, ScenePlanPtr plan);

    // Creates up to n more objects. True once every object exists.
    bool build(std::size_t n);
    bool built() const { return next_ >= plan_->nodes.size(); }
    // Objects created so far, 0..1.
    float fraction() const;

    // Fills the references and returns the roots, still unborn. Empty when a
    // root was destroyed meanwhile (then everything built is gone).
    std::vector<Object*> finish();
    // Destroys everything built so far.
    void abandon();
    bool is_root(const Object* o) const;
    const ScenePlan& plan() const { return *plan_; }

private:
    void create(std::size_t i);

    World& world_;
    ScenePlanPtr plan_;
    std::size_t next_ = 0;
    std::vector<Object*> objects_;
    std::vector<std::vector<Component*>> components_;
    std::vector<ObjectRef> roots_;
    std::vector<ObjectRef> alive_;
    bool abandoned_ = false;
};

// Builds the whole plan and brings it to life beside what the world holds.
std::vector<Object*> instantiate_plan(World& world, const ScenePlanPtr& plan);

}  // namespace zd
