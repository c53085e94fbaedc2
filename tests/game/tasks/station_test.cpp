// The shared station mechanism: who counts as the player body and the four
// trigger variants.
#include <gtest/gtest.h>

#include "engine/object/world.h"
#include "engine/physics/collider.h"
#include "game/tasks/station.h"

namespace zd::test {
namespace {

TEST(Station, OnlyTheExactPlayerTagCounts) {
    World world;
    for (auto [tag, counts] : std::initializer_list<std::pair<const char*, bool>>{
             {"Player", true}, {"player", false}, {"Player ", false}, {"Untagged", false}, {"", false}}) {
        Object* o = world.create_object("Body");
        o->set_tag(tag);
        auto* body = o->add_component<SphereCollider>();
        EXPECT_EQ(game::station::is_player_body(*body), counts) << "'" << tag << "'";
    }
}

}  // namespace
}  // namespace zd::test
