// Components come from pools by size: made one after another they lie side
// by side, a freed place is used again, and over-aligned or large classes
// still get memory that fits them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/component_pool.h"
#include "engine/core/world.h"

namespace zd::test {
namespace {

struct Ticker : Component {
    std::uint64_t n = 0;
};
struct alignas(64) Wide : Component {
    float lanes[16] = {};
};
struct Big : Component {
    char bytes[component_pool::kLargest] = {};
};

std::uintptr_t at(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

#if !defined(__SANITIZE_ADDRESS__)
TEST(ComponentPool, OneClassLiesSideBySideBetweenObjectsAndPlacesAreReused) {
    World world;
    std::vector<Ticker*> made;
    for (int i = 0; i < 64; ++i) made.push_back(world.create_object("T" + std::to_string(i))->add_component<Ticker>());
    const std::size_t stride = (sizeof(Ticker) + component_pool::kStep - 1) / component_pool::kStep * component_pool::kStep;
    int neighbours = 0;
    for (std::size_t i = 1; i < made.size(); ++i) neighbours += at(made[i]) - at(made[i - 1]) == stride;
    // A new block may start along the way; everything else is next door.
    EXPECT_GE(neighbours, 62);

    const std::size_t before = component_pool::in_use();
    Object& owner = made[10]->object();
    void* freed = made[10];
    owner.remove_component(made[10]);
    world.frame(1.0f / 60);
    EXPECT_EQ(component_pool::in_use(), before - 1);
    EXPECT_EQ(static_cast<void*>(owner.add_component<Ticker>()), freed);
    EXPECT_EQ(component_pool::in_use(), before);
}
#endif

TEST(ComponentPool, OverAlignedAndLargeClassesGetMemoryThatFits) {
    World world;
    Object* o = world.create_object("O");
    for (int i = 0; i < 8; ++i) {
        Wide* w = o->add_component<Wide>();
        EXPECT_EQ(at(w) % alignof(Wide), 0u);
        w->lanes[15] = 1;
        Big* b = o->add_component<Big>();
        b->bytes[component_pool::kLargest - 1] = 1;
    }
    world.destroy_immediate(o);  // all given back without a fault
}

}  // namespace
}  // namespace zd::test
