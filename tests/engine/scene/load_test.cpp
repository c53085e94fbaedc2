// Loading a scene: every kind of field, references of every form, prefab
// instances with overrides, shared assets, and copies made at run time.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_manager.h"
#include "test_classes.h"

namespace zd::test {
namespace {

// Each test gets its own world with the scene First freshly loaded, so clicks, copies and reloads
// in one test cannot reach another.
class LoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_test_classes();
        // The world holds the service, and scenes merely points at it, so the pointer is good for
        // as long as the world is.
        scenes = &world.add_service<SceneManager>(fixtures());
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can count on a
        // loaded scene.
        ASSERT_TRUE(scenes->load_now(world, "First"));
    }
    // ASSERT macros need a function that returns void, so a missing object is recorded as a
    // failure and null is still returned. A test that uses the result directly would then crash
    // after the path is noted.
    Object* at(const char* path) {
        Object* o = world.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    World world;
    SceneManager* scenes = nullptr;
};

TEST_F(LoadTest, ObjectsGetTheirTransformTagActiveFlagAndComponents) {
    Object* level = at("/Level");
    EXPECT_EQ(level->tag(), "Level Manager");
    EXPECT_EQ(level->local_position(), vec3(1, 2, 3));
    EXPECT_NEAR(level->local_euler().y, 90, 1e-3);
    EXPECT_EQ(level->local_scale(), vec3(2));
    // Marker's own flag is off while its parent Level stays active, so the flag of a child must
    // not spread upwards.
    EXPECT_FALSE(at("/Level/Marker")->active_self());
    EXPECT_TRUE(level->active_in_hierarchy());
    auto* bar = at("/Level/Bar")->get_component<Counter>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->enabled());
    EXPECT_EQ(at("/Keeper")->tag(), "Untagged");
}

TEST_F(LoadTest, FieldsOfEveryKindAreFilled) {
    auto* h = at("/Level")->get_component<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->count, 3);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->label, "hello");
    EXPECT_EQ(h->offset, vec3(1, 2, 3));
    EXPECT_NEAR(to_euler_degrees(h->turn).y, 90, 1e-3);
    // The alpha comes from an 8-bit channel: 128 / 255 is about 0.502, not exactly one half.
    EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(h->tint.r, 1);
    EXPECT_EQ(h->numbers, (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_EQ(h->mode, Holder::Mode::Run);
    ASSERT_NE(h->icon, nullptr);
    EXPECT_EQ(h->icon->name, "sprites/lock");
    ASSERT_EQ(h->icons.size(), 3u);
    EXPECT_EQ(h->icons[0], h->icon) << "one asset, shared by every field that names it";
    EXPECT_EQ(h->icons[1]->name, "sprites/dot");
    // A null entry keeps its slot, so the list still has three elements and the positions of the
    // others hold.
    EXPECT_EQ(h->icons[2], nullptr);

    auto* bar = at("/Level/Bar")->get_component<Counter>();
    // The binding's effect is read from the Counter on Bar, another object than the one holding
    // the field.
    EXPECT_EQ(h->on_click.invoke(), 1);
    EXPECT_EQ(bar->total, 5);
}

TEST_F(LoadTest, ReferencesResolveAbsoluteRelativeAndToComponents) {
    auto* h = at("/Level")->get_component<Holder>();
    EXPECT_EQ(h->target.try_get(), at("/Level/Marker"));
    ASSERT_EQ(h->targets.size(), 3u);
    EXPECT_EQ(h->targets[0].try_get(), at("/Level/Marker"));
    EXPECT_EQ(h->targets[1].try_get(), at("/Level/Marker"));
    // This target lies in another root's tree, inside a prefab instance, so it needs that
    // instance's children to exist before it can resolve.
    EXPECT_EQ(h->targets[2].try_get(), at("/Mom/Prompt"));
    auto* bar = at("/Level/Bar")->get_component<Counter>();
    EXPECT_EQ(h->counter.try_get(), bar);
    EXPECT_EQ(h->counter_explicit.try_get(), bar);
}

TEST_F(LoadTest, PrefabInstancesKeepTheirReferencesInsideThemselves) {
    // Each instance is compared with its own Marker and Prompt, so a reference that led into the
    // other instance would fail for at least one root.
    for (const char* root : {"/Mom", "/Dad"}) {
        SCOPED_TRACE(root);
        Object* inst = at(root);
        Object* marker = inst->find_relative("Marker");
        Object* prompt = inst->find_relative("Prompt");
        ASSERT_TRUE(marker && prompt);
        auto* h = inst->get_component<Holder>();
        EXPECT_EQ(h->target.try_get(), marker);
        EXPECT_EQ(h->counter.try_get(), prompt->get_component<Counter>());
        auto* inner = prompt->get_component<Holder>();
        EXPECT_EQ(inner->target.try_get(), marker) << "../ from inside the prefab";
        EXPECT_EQ(inner->on_click.invoke(), 1);
        // The click must land on the Counter of this same instance; had it gone to the other one,
        // the count here would be off.
        EXPECT_EQ(prompt->get_component<Counter>()->bumps, 1);
        EXPECT_EQ(h->label, "station");
        EXPECT_EQ(inst->tag(), "Station");
    }
}

TEST_F(LoadTest, OverridesChangeOneInstanceOnly) {
    // Mom serves as the control: what Dad overrides must still have the prefab's value there.
    EXPECT_TRUE(at("/Mom/Marker")->active_self());
    EXPECT_FALSE(at("/Dad/Marker")->active_self());
    EXPECT_EQ(at("/Mom/Prompt")->tag(), "Untagged");
    EXPECT_EQ(at("/Dad/Prompt")->tag(), "Big") << "override in a prefab made from a prefab";
    EXPECT_EQ(at("/Dad")->local_scale(), vec3(3));
    EXPECT_EQ(at("/Mom")->local_position(), vec3(5, 0, 0));
    EXPECT_EQ(at("/Mom")->get_component<Holder>()->count, 1);
    auto holders = at("/Dad")->get_components<Holder>();
    ASSERT_EQ(holders.size(), 1u) << "a component of the prefab's class updates it, not a second one";
    EXPECT_EQ(holders[0]->count, 7);
    EXPECT_EQ(holders[0]->label, "station") << "fields not overridden keep the prefab's value";
    EXPECT_NE(at("/Dad/Extra"), nullptr);
    // The three are Marker and Prompt from the prefab and the added Extra, so overriding an
    // existing child must not add a second one.
    EXPECT_EQ(at("/Dad")->child_count(), 3u);
}

TEST_F(LoadTest, CopiesOfALoadedInstancePointIntoTheCopy) {
    Object* mom = at("/Mom");
    // The original stays in the world beside the copy, so the pointer checks below can tell a
    // reference into the copy from one still aimed at the original.
    Object* copy = world.instantiate(*mom, nullptr, vec3(9, 0, 0));
    auto* h = copy->get_component<Holder>();
    EXPECT_EQ(h->target.try_get(), copy->find_relative("Marker"));
    EXPECT_EQ(h->counter.try_get(), copy->find_relative("Prompt")->get_component<Counter>());
    EXPECT_EQ(copy->find_relative("Prompt")->get_component<Holder>()->target.try_get(), copy->find_relative("Marker"));
    // References that leave the template stay where they were.
    Object* level_copy = world.instantiate(*at("/Level"));
    auto* lh = level_copy->get_component<Holder>();
    // Marker is under Level and was copied with it, so this entry moves to the new Marker, while
    // the entry checked next points outside Level and keeps its object.
    EXPECT_EQ(lh->targets[0].try_get(), level_copy->find_relative("Marker"));
    EXPECT_EQ(lh->targets[2].try_get(), at("/Mom/Prompt"));
}

TEST_F(LoadTest, RenderComponentsLoadWithTheirAssets) {
    auto* cam = at("/Camera")->get_component<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fov, 50);
    EXPECT_EQ(active_camera(world), cam);
    auto* mr = at("/Camera")->get_component<MeshRenderer>();
    ASSERT_NE(mr->model, nullptr);
    ASSERT_EQ(mr->model->parts.size(), 1u);
    EXPECT_EQ(mr->model->parts[0].scale, vec3(1, 2, 1));
    ASSERT_EQ(mr->materials.size(), 2u);
    // Sharing reaches through other assets: the material's texture is the same pointer as the icon
    // held by a component on another object.
    EXPECT_EQ(mr->materials[0]->texture, at("/Level")->get_component<Holder>()->icons[1]);
    EXPECT_EQ(mr->materials[1]->colour, (Colour{0, 1, 0, 1})) << "an asset written inline";
    EXPECT_TRUE(mr->materials[1]->unlit);
    EXPECT_TRUE(mr->visible());
}

TEST_F(LoadTest, LoadingAgainParsesNothingAndBuildsFreshObjects) {
    // Both counts are taken after the load in SetUp, so any rise below comes from the second load.
    std::size_t parses = scenes->store().parse_count();
    std::size_t assets = scenes->assets().loaded_count();
    Object* old_level = at("/Level");
    // The handle is made while the old object is alive, since old_level must not be followed after
    // the reload. Comparing addresses would prove nothing either, as memory can be used again.
    ObjectRef old_ref(old_level);
    ASSERT_TRUE(scenes->load_now(world, "First"));
    EXPECT_EQ(scenes->store().parse_count(), parses);
    EXPECT_EQ(scenes->assets().loaded_count(), assets);
    EXPECT_TRUE(old_ref.empty());
    EXPECT_NE(world.find("/Level"), nullptr);
    // The five roots are Level, Mom, Dad, Keeper and Camera; if the old ones had stayed there
    // would be ten.
    EXPECT_EQ(world.roots().size(), 5u);
}

}  // namespace
}  // namespace zd::test
