// A random material: exactly one slot is left, and every entry can come up.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/register.h"
#include "game/world/RandomMaterial.h"
#include "game/world/register.h"

namespace zd::test {
namespace {

TEST(RandomMaterial, LeavesOneSlotPickedFromAllOfMats) {
    Registry& r = Registry::global();
    register_render(r);
    game::register_game_world(r);
    World world;
    std::vector<std::shared_ptr<MaterialAsset>> mats;
    for (int i = 0; i < 3; ++i) mats.push_back(std::make_shared<MaterialAsset>());
    std::set<const MaterialAsset*> seen;
    for (int i = 0; i < 40; ++i) {
        Object* cushion = world.create_object("Cushion");
        auto* renderer = cushion->add_component<MeshRenderer>();
        renderer->materials = {mats[0], mats[1]};  // two slots in the model
        cushion->add_component<game::RandomMaterial>()->mats = mats;
        world.frame(1.0f / 60);
        ASSERT_EQ(renderer->materials.size(), 1u);
        seen.insert(renderer->materials[0].get());
    }
    // The last entry too: the pick's upper end is exclusive of the count only.
    EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace zd::test
