/*
 * Draws a set of list indices and a height from one seed, then puts the matching models, materials
 * and scale on the figure's parts. apply runs the whole path once: effective_seed chooses the
 * seed, draw turns it into a Look without changing the component, and the result is kept in look_
 * even where a part is absent.
 */
#include "game/world/FigureLook.h"

#include <string_view>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/render/mesh_renderer.h"

namespace zd::game {

void FigureLook::describe(ClassBuilder<FigureLook>& c) {
    c.field("seed", &FigureLook::seed)
        .field("skins", &FigureLook::skins)
        .field("hairColours", &FigureLook::hairColours)
        .field("tops", &FigureLook::tops)
        .field("trims", &FigureLook::trims)
        .field("bottoms", &FigureLook::bottoms)
        .field("shoes", &FigureLook::shoes)
        .field("heads", &FigureLook::heads)
        .field("bodies", &FigureLook::bodies)
        .field("head", &FigureLook::head)
        .field("body", &FigureLook::body)
        .field("legs", &FigureLook::legs)
        .field("armL", &FigureLook::armL)
        .field("armR", &FigureLook::armR)
        .field("rig", &FigureLook::rig)
        .field("heightMin", &FigureLook::heightMin)
        .field("heightMax", &FigureLook::heightMax);
}

namespace {

// FNV-1a; passing an earlier result as h carries the hash on over a second string.
std::uint32_t fnv(std::string_view s, std::uint32_t h = 2166136261u) {
    for (char ch : s) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    return h;
}

// The -1 for an empty list tells paint to keep the material's default colour and apply to keep the
// part's own model.
int pick(Random& rng, std::size_t n) {
    return n == 0 ? -1 : rng.range(0, static_cast<int>(n));
}

std::shared_ptr<MaterialAsset> paint(const std::vector<Colour>& list, int i) {
    auto m = std::make_shared<MaterialAsset>();
    if (i >= 0) m->colour = list[static_cast<std::size_t>(i)];
    return m;
}

}  // namespace

// A nonzero field wins, and a negative one simply wraps to a large unsigned value. Otherwise the
// index among the siblings is hashed on top of the path, so figures with equal paths still differ;
// reordering or renaming them changes their looks. The result is never 0.
std::uint32_t FigureLook::effective_seed() const {
    if (seed != 0) return static_cast<std::uint32_t>(seed);
    const Object& o = object();
    std::uint32_t h = fnv(o.path());
    if (const Object* parent = o.parent())
        for (std::size_t i = 0; i < parent->child_count(); ++i)
            if (parent->child(i) == &o) h = fnv(std::to_string(i), h);
    return h == 0 ? 1 : h;
}

FigureLook::Look FigureLook::draw(std::uint32_t with_seed) const {
    // Each trait from its own stream of the seed, so that adding a colour to
    // one list leaves the others' draws as they were.
    auto trait = [&](std::uint32_t salt, std::size_t n) {
        // The shift leaves the low 8 bits for the salt, so seed 5 with salt 3 gives 1283 and no
        // other seed shares that stream. Widening to 64 bits first keeps the seed's top bits.
        // Changing a salt redraws that trait for every seed.
        Random rng((static_cast<std::uint64_t>(with_seed) << 8) ^ salt);
        return pick(rng, n);
    };
    Look l;
    l.skin = trait(1, skins.size());
    l.hair = trait(2, hairColours.size());
    l.head = trait(3, heads.size());
    l.body = trait(4, bodies.size());
    l.top = trait(5, tops.size());
    l.trim = trait(6, trims.size());
    l.bottom = trait(7, bottoms.size());
    l.shoes = trait(8, shoes.size());
    Random rng((static_cast<std::uint64_t>(with_seed) << 8) ^ 9u);
    // Ordering the bounds lets heightMin and heightMax be given either way round.
    l.height = rng.range(std::min(heightMin, heightMax), std::max(heightMin, heightMax));
    return l;
}

void FigureLook::apply() {
    // The rig's scale is multiplied by the height, so a second run would scale the figure again.
    if (applied_) return;
    applied_ = true;
    look_ = draw(effective_seed());
    auto dress = [](ObjectRef& part, std::shared_ptr<ModelAsset> model,
                    std::vector<std::shared_ptr<MaterialAsset>> mats) {
        Object* o = part.try_get();
        if (!o) return;
        auto* r = o->get_component<MeshRenderer>();
        if (!r) return;
        if (model) r->model = std::move(model);
        r->materials = std::move(mats);
    };
    // The head and both arms share this one skin material, as the body and arms share top, so
    // sleeves match the body and a later change to either shows on all of them.
    auto skin = paint(skins, look_.skin);
    auto top = paint(tops, look_.top);
    dress(head, look_.head >= 0 ? heads[static_cast<std::size_t>(look_.head)] : nullptr,
          {skin, paint(hairColours, look_.hair)});
    dress(body, look_.body >= 0 ? bodies[static_cast<std::size_t>(look_.body)] : nullptr,
          {top, paint(trims, look_.trim)});
    dress(legs, nullptr, {paint(bottoms, look_.bottom), paint(shoes, look_.shoes)});
    dress(armL, nullptr, {top, skin});
    dress(armR, nullptr, {top, skin});
    if (Object* r = rig.try_get()) r->set_local_scale(r->local_scale() * look_.height);
}

}  // namespace zd::game
