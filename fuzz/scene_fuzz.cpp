// Feeds arbitrary bytes to the scene loader as a scene, as a prefab the scene
// may place (itself, so cycles come up) and as an asset of each kind; loads
// what passes into a world and runs a frame. Any crash or sanitizer report
// is a bug: bad content must only ever produce errors.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/world.h"
#include "engine/render/register.h"
#include "engine/render/sprite_asset.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_compiler.h"
#include "engine/trace/log.h"

namespace {

using namespace zd;

class Probe : public Component {
public:
    enum class Mode { A, B };
    bool b = false;
    std::int32_t i = 0;
    float f = 0;
    std::string s;
    vec3 v{0};
    quat q{1, 0, 0, 0};
    Colour c;
    Mode m = Mode::A;
    std::vector<std::int32_t> ints;
    ObjectRef obj;
    std::vector<ObjectRef> objs;
    CompRef<Probe> probe;
    std::shared_ptr<SpriteAsset> sprite;
    Binding bind;
    int pokes = 0;
    void Poke() { ++pokes; }
    void PokeBy(int n) { pokes += n; }

    static void describe(ClassBuilder<Probe>& cb) {
        cb.field("b", &Probe::b)
            .field("i", &Probe::i)
            .field("f", &Probe::f)
            .field("s", &Probe::s)
            .field("v", &Probe::v)
            .field("q", &Probe::q)
            .field("c", &Probe::c)
            .enum_field("m", &Probe::m, {"A", "B"})
            .field("ints", &Probe::ints)
            .field("obj", &Probe::obj)
            .field("objs", &Probe::objs)
            .field("probe", &Probe::probe)
            .field("sprite", &Probe::sprite)
            .field("bind", &Probe::bind)
            .op("Poke", &Probe::Poke)
            .op("PokeBy", &Probe::PokeBy);
    }
};

bool setup() {
    set_log_echo(false);  // bindings to nothing log errors; they are expected here
    Registry::global().add<Probe>("Probe");
    register_render(Registry::global());
    Registry::global().resolve_targets();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = setup();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);

    ContentStore store("/nonexistent-fuzz-content");
    store.put("scenes/fuzz.json", text);
    store.put("prefabs/p.json", text);
    for (const char* kind : {"sprites", "models", "materials"}) store.put(std::string(kind) + "/a.json", text);
    AssetDatabase assets(store);
    SceneCompiler compiler(store, assets);

    ContentErrors errors;
    if (auto plan = compiler.scene("fuzz", errors)) {
        World world;
        for (Object* root : instantiate_plan(world, plan))
            if (auto* p = root->get_component<Probe>()) p->bind.invoke();
        world.frame(0.02f);
    }
    for (auto& e : errors) (void)e.text();

    std::string err;
    for (const char* name : {"sprites/a", "models/a", "materials/a"}) {
        auto a = assets.load_named({}, name, err);
        // Keep generated pictures small so that the fuzzer stays fast.
        if (auto* s = dynamic_cast<SpriteAsset*>(a.get()); s && s->width * s->height <= 64 * 64) (void)s->pixels();
    }
    return 0;
}
