// Batching the scene's instances into draw calls, without GL.
#include "engine/window/instance_batch.h"

#include <gtest/gtest.h>

namespace {

using zd::gfx::DrawBatch;
using zd::gfx::DrawInstance;
using zd::gfx::Shape;

// The model matrix keeps its default; shape, alpha and the id in red are all the ordering test
// needs.
DrawInstance part(Shape s, float alpha, float id) {
    DrawInstance d;
    d.shape = s;
    d.colour = {id, 0, 0, alpha};
    return d;
}

TEST(InstanceBatch, OneCallPerShapeOpaqueFirstAndOrderKeptWithinARun) {
    // Ids in the red channel follow each instance through the reordering.
    std::vector<DrawInstance> in = {
        part(Shape::Sphere, 1, 0), part(Shape::Box, 0.5f, 1), part(Shape::Box, 1, 2),
        part(Shape::Sphere, 1, 3), part(Shape::Box, 1, 4),    part(Shape::Sphere, 0.5f, 5),
    };
    std::vector<float> staging;
    std::vector<DrawBatch> batches;
    zd::gfx::build_batches(in, staging, batches);

    // Opaque boxes are ids 2 and 4, opaque spheres 0 and 3, then come translucent box 1 and sphere
    // 5. Each first is the sum of the counts before it: 0, 2, 4, 5.
    struct Want {
        Shape shape;
        bool translucent;
        std::size_t first, count;
    } want[] = {{Shape::Box, false, 0, 2},
                {Shape::Sphere, false, 2, 2},
                {Shape::Box, true, 4, 1},
                {Shape::Sphere, true, 5, 1}};
    // Has to stop the test on a mismatch, because the loop indexes want by the size of batches.
    ASSERT_EQ(batches.size(), std::size(want));
    for (std::size_t i = 0; i < batches.size(); ++i) {
        EXPECT_EQ(batches[i].shape, want[i].shape) << i;
        EXPECT_EQ(batches[i].translucent, want[i].translucent) << i;
        EXPECT_EQ(batches[i].first, want[i].first) << i;
        EXPECT_EQ(batches[i].count, want[i].count) << i;
    }
    // Within a run the ids keep their input order. Red sits at offset 16 of each instance, right
    // after the 16 matrix floats.
    const float order[] = {2, 4, 0, 3, 1, 5};
    ASSERT_EQ(staging.size(), in.size() * zd::gfx::kInstanceFloats);
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(staging[i * zd::gfx::kInstanceFloats + 16], order[i]) << "instance " << i;
}

TEST(InstanceBatch, StagingHoldsMatrixColourAndUnlit) {
    DrawInstance d;
    d.model = glm::translate(zd::mat4(1), zd::vec3(3, 4, 5));
    d.colour = {0.1f, 0.2f, 0.3f, 1};
    d.unlit = 1;
    std::vector<DrawInstance> in = {d};
    std::vector<float> staging(99, -1.0f);  // a reused buffer shrinks to fit
    // Stale entries, which the call must replace rather than append to.
    std::vector<DrawBatch> batches(3);
    zd::gfx::build_batches(in, staging, batches);
    ASSERT_EQ(staging.size(), std::size_t(zd::gfx::kInstanceFloats));
    EXPECT_EQ(staging[12], 3);  // column-major: the translation is the fourth column
    EXPECT_EQ(staging[13], 4);
    EXPECT_EQ(staging[14], 5);
    // Colour fills offsets 16 to 19, so 17 is green and 20 is the unlit value.
    EXPECT_FLOAT_EQ(staging[17], 0.2f);
    EXPECT_EQ(staging[20], 1);
    ASSERT_EQ(batches.size(), 1u);

    // An empty scene must clear both buffers, or the previous call's batch would still be there to
    // draw.
    in.clear();
    zd::gfx::build_batches(in, staging, batches);
    EXPECT_TRUE(staging.empty());
    EXPECT_TRUE(batches.empty());
}

}  // namespace
