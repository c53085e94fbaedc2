/*
 * Builds the frame's draw list from the world in a fixed order that prepare() runs. Records are
 * gathered if the world changed, polled for changes, and laid out into the kept buffer when that
 * is due; then kept models are culled by cell, the rest are judged one by one and packed, and both
 * sources are merged into runs. The steps share records_ and parts_, and the later ones read the
 * kept, drawn, alpha and coarse values the earlier ones left there. Slots and cells name records
 * by index, so a new gather forces a new layout before anything is drawn.
 */
#include "app/draw/scene_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_asset.h"
#include "engine/render/sprite_asset.h"
#include "engine/render/sprite_renderer.h"

namespace zd::app {

namespace {

constexpr int kShapes = static_cast<int>(gfx::Shape::Count);

// A product of alphas that comes out a hair under 1 still counts as opaque. Layout and the
// per-frame path both ask here, so they sort a part the same way.
bool translucent(const vec4& colour) {
    return colour.a < 0.999f;
}

// Only round shapes have a cheaper mesh.
bool has_coarse(gfx::Shape s) {
    return s != gfx::Shape::Box && s != gfx::Shape::Plane;
}

// The run an instance goes in: translucent after opaque, then by shape, then fine before coarse.
std::uint32_t run_key(bool translucent, gfx::Shape shape, bool coarse) {
    // Shape number 3 gets key 6 when opaque and fine, 7 when coarse, and 2 * kShapes more when
    // translucent. build_runs() takes the key apart again with the same numbers, so the two must
    // change together.
    return (translucent ? 2u * kShapes : 0u) + static_cast<std::uint32_t>(shape) * 2u +
           (coarse ? 1u : 0u);
}
// Two kinds of translucency times kShapes times two levels of detail; keys run from 0 to one below
// this.
constexpr std::uint32_t kRunKeys = 4u * kShapes;

// Interleaves the bits of x and z: cells near each other in the world stay
// near each other in the kept buffer, so a view's cells make few runs.
std::uint32_t morton(std::uint32_t x, std::uint32_t z) {
    // Puts a zero bit between each two of the low 16 bits, so 3 (binary 11) becomes 5 (binary
    // 101). With x = 3 and z = 1 the result is 5 | 2 = 7.
    auto spread = [](std::uint32_t v) {
        v &= 0xffff;
        v = (v | (v << 8)) & 0x00ff00ff;
        v = (v | (v << 4)) & 0x0f0f0f0f;
        v = (v | (v << 2)) & 0x33333333;
        v = (v | (v << 1)) & 0x55555555;
        return v;
    };
    return spread(x) | (spread(z) << 1);
}

// The offset makes cells on the negative side positive before the cast: at size 24, v = -5 gives
// floor -1 and so 32767, while v = 5 gives 32768. The clamp keeps the number within the 16 bits
// morton() reads; places beyond that range share the edge cells.
std::uint32_t cell_of(vec3 p, float size) {
    auto axis = [&](float v) {
        float c = std::clamp(std::floor(v / size) + 32768.0f, 0.0f, 65535.0f);
        return static_cast<std::uint32_t>(c);
    };
    return morton(axis(p.x), axis(p.z));
}

// The part's own colour times its material's, if it has one; without a material the part is lit.
// poll() asks again each frame, which is how a recoloured material is noticed.
vec4 part_colour(const MeshRenderer& r, const ModelPart& part, float& unlit) {
    vec4 c(part.colour.r, part.colour.g, part.colour.b, part.colour.a);
    unlit = 0;
    if (const MaterialAsset* mat = r.material_for(part)) {
        c *= vec4(mat->colour.r, mat->colour.g, mat->colour.b, mat->colour.a);
        unlit = mat->unlit ? 1.0f : 0.0f;
    }
    return c;
}

}  // namespace

// A frame time of 20 ms reads as 50 fps; a time of 0 shows 0 fps instead of dividing by it.
std::vector<std::string> overlay_lines(const FrameStats& s, float frame_ms) {
    char buf[128];
    std::vector<std::string> out;
    std::snprintf(buf, sizeof buf, "%.0f fps  %.2f ms", frame_ms > 0 ? 1000.0f / frame_ms : 0.0f,
                  frame_ms);
    out.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "%d / %d instances drawn, %d draw calls", s.drawn, s.in_scene,
                  s.draw_calls);
    out.emplace_back(buf);
    if (s.gpu_ms >= 0)
        std::snprintf(buf, sizeof buf, "%.1fk triangles, GPU %.2f ms",
                      static_cast<double>(s.triangles) / 1000.0, static_cast<double>(s.gpu_ms));
    else
        std::snprintf(buf, sizeof buf, "%.1fk triangles, GPU time not available",
                      static_cast<double>(s.triangles) / 1000.0);
    out.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "%zu objects", s.objects);
    out.emplace_back(buf);
    return out;
}

// Searches the records one by one. A record that was culled can still hold an alpha from its last
// judging, so 0 is reported for what is not drawn; a renderer without a record gives listed =
// false.
SceneDraw::Seen SceneDraw::seen(const MeshRenderer& r) const {
    for (const Record& rec : records_)
        if (rec.renderer == &r)
            return {true, rec.drawn, rec.kept, rec.coarse, rec.drawn ? rec.alpha : 0};
    return {};
}

// Rebuilds the records by a walk over the active objects, taking over what the last gather knew
// about a renderer. Costs two comparisons when neither version has moved.
void SceneDraw::gather(const World& world) {
    if (world.shape_version() == shape_seen_ && world.live_version() == live_seen_) return;
    shape_seen_ = world.shape_version();
    live_seen_ = world.live_version();
    // The swap hands the last lists over for lookup and reuses their memory. The old records are
    // then sorted by renderer address, which the binary search below depends on.
    std::swap(records_, old_records_);
    std::swap(parts_, old_parts_);
    records_.clear();
    parts_.clear();
    sprites_.clear();
    // What was seen before keeps its parts and its stillness: a branch
    // switched on elsewhere does not send the whole scene back through the
    // per-frame path.
    std::sort(old_records_.begin(), old_records_.end(),
              [](const Record& a, const Record& b) { return a.renderer < b.renderer; });
    // A stack in place of recursion. Roots and children are pushed last to first, so they come off
    // in their own order and records_ follows the hierarchy.
    std::vector<const Object*>& stack = walk_;
    stack.clear();
    for (auto it = world.roots().rbegin(); it != world.roots().rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        if (!o->active_in_hierarchy()) continue;
        o->each_component<MeshRenderer>([&](MeshRenderer& r) {
            if (!r.visible()) return;
            auto old = std::lower_bound(
                old_records_.begin(), old_records_.end(), &r,
                [](const Record& a, const MeshRenderer* b) { return a.renderer < b; });
            Record rec;
            // The model must match too: the parts copied here were worked out for that model and
            // would be wrong for another.
            if (old != old_records_.end() && old->renderer == &r && old->model == r.model.get()) {
                rec = *old;
                // The parts move to a new place in the fresh list, so only the index changes; this
                // also drops ranges left unused by model swaps.
                rec.first_part = static_cast<std::uint32_t>(parts_.size());
                parts_.insert(parts_.end(), old_parts_.begin() + old->first_part,
                              old_parts_.begin() + old->first_part + old->part_count);
            } else {
                rec.renderer = &r;
                rec.object = o;
                // A model seen for the first time counts as settled, so it joins the kept buffer
                // in the layout of this same prepare() rather than being packed anew for 90
                // frames.
                rec.still = kSettleFrames;
                refresh_record(rec, static_cast<std::uint32_t>(parts_.size()));
            }
            rec.kept = false;
            records_.push_back(rec);
        });
        o->each_component<SpriteRenderer>([&](SpriteRenderer& s) {
            if (s.active_and_enabled()) sprites_.push_back(&s);
        });
        for (std::size_t i = o->child_count(); i-- > 0;) stack.push_back(o->child(i));
    }
    old_records_.clear();
    old_parts_.clear();
    layout_now_ = true;
}

// Works out a record's parts, bounds and matrices from the renderer's present model, which must be
// set. first is either the end of parts_, which then grows, or the record's own range when the new
// model fits in it. Growing may move parts_, so no reference to a Part may be held across the
// call.
void SceneDraw::refresh_record(Record& r, std::uint32_t first) {
    const ModelAsset& model = *r.renderer->model;
    r.model = &model;
    r.local = model_bounds(model);
    r.first_part = first;
    r.part_count = static_cast<std::uint32_t>(model.parts.size());
    if (first + r.part_count > parts_.size()) parts_.resize(first + r.part_count);
    r.world = r.object->world_matrix();
    r.sphere = world_sphere(r.world, r.local);
    for (std::uint32_t i = 0; i < r.part_count; ++i) {
        const ModelPart& mp = model.parts[i];
        Part& p = parts_[first + i];
        p.shape = static_cast<gfx::Shape>(mp.shape);
        p.local = mp.matrix();
        p.colour = part_colour(*r.renderer, mp, p.unlit);
        p.world = r.world * p.local;
    }
}

// Brings one record up to date with its renderer and object, and keeps count of how long it has
// stood still. Model, matrix and colours are compared by value each frame, so nothing has to
// announce a change.
bool SceneDraw::poll(Record& r) {
    bool changed = false;
    if (!r.renderer->model) {
        // No model any more: nothing to draw until one is given again.
        if (r.model) {
            r.model = nullptr;
            r.part_count = 0;
            r.local = {};
            changed = true;
        }
    } else if (r.renderer->model.get() != r.model) {
        // Another model: its parts go at the end (the old ones stay unused until the next gather).
        std::uint32_t first = r.part_count >= r.renderer->model->parts.size()
                                  ? r.first_part
                                  : static_cast<std::uint32_t>(parts_.size());
        // A record with 5 parts given a model of 3 reuses its range and leaves 2 unused; given one
        // of 7 it moves to the end.
        refresh_record(r, first);
        changed = true;
    }
    const mat4& m = r.object->world_matrix();
    // Compared bit by bit, so even the smallest movement counts and restarts the wait.
    if (std::memcmp(&m, &r.world, sizeof m) != 0) {
        r.world = m;
        r.sphere = world_sphere(m, r.local);
        for (std::uint32_t i = 0; i < r.part_count; ++i) {
            Part& p = parts_[r.first_part + i];
            p.world = m * p.local;
        }
        changed = true;
    }
    for (std::uint32_t i = 0; i < r.part_count; ++i) {
        const ModelAsset& model = *r.renderer->model;
        Part& p = parts_[r.first_part + i];
        float unlit = 0;
        vec4 c = part_colour(*r.renderer, model.parts[i], unlit);
        if (c != p.colour || unlit != p.unlit) {
            p.colour = c;
            p.unlit = unlit;
            changed = true;
        }
    }
    if (changed) {
        r.still = 0;
        if (r.kept) {
            r.kept = false;  // drawn with the moving ones until the next layout
            layout_due_ = true;
        }
    } else if (r.still < kSettleFrames) {
        // The count stops at kSettleFrames, so a model that stays put asks for a layout once, on
        // the frame it gets there, and not on each frame after.
        if (++r.still == kSettleFrames) layout_due_ = true;
    }
    return changed;
}

// Rebuilds the kept buffer from the settled records: sorts them by cell, boxes each cell, then
// packs their parts section by section. The record index breaks ties, so equal input gives the
// same order.
void SceneDraw::layout() {
    kept_order_.clear();
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        r.kept = r.still >= kSettleFrames;
        if (!r.kept) continue;
        r.cell = cell_of(r.sphere.centre, kCellSize);
        kept_order_.push_back(i);
    }
    std::sort(kept_order_.begin(), kept_order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Record &ra = records_[a], &rb = records_[b];
        return ra.cell != rb.cell ? ra.cell < rb.cell : a < b;
    });
    cells_.clear();
    for (std::uint32_t k = 0; k < kept_order_.size(); ++k) {
        const Record& r = records_[kept_order_[k]];
        // The cell's box grows around whole spheres, not the grid square, so a model that reaches
        // over the cell's edge is not culled with it.
        vec3 lo = r.sphere.centre - vec3(r.sphere.radius),
             hi = r.sphere.centre + vec3(r.sphere.radius);
        if (cells_.empty() || records_[kept_order_[cells_.back().first]].cell != r.cell) {
            cells_.push_back({lo, hi, k, 0});
        } else {
            cells_.back().lo = glm::min(cells_.back().lo, lo);
            cells_.back().hi = glm::max(cells_.back().hi, hi);
        }
        ++cells_.back().count;
    }
    // Sections in drawing order: opaque shapes, then translucent ones; within
    // one, the parts by cell.
    slots_.clear();
    sections_.clear();
    std::vector<float>& kept = list_.kept;
    kept.clear();
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < kShapes; ++s) {
            Section sec{static_cast<gfx::Shape>(s), t == 1,
                        static_cast<std::uint32_t>(slots_.size()), 0};
            // The kept records are gone through once for each section. That repeats work, but only
            // when a layout is made, and it leaves the parts of a section in cell order.
            for (std::uint32_t idx : kept_order_) {
                const Record& r = records_[idx];
                for (std::uint32_t i = 0; i < r.part_count; ++i) {
                    const Part& p = parts_[r.first_part + i];
                    if (p.shape != sec.shape || translucent(p.colour) != sec.translucent) continue;
                    // One slot goes in for each packed instance, so slot i always describes
                    // instance i of the kept buffer; build_runs() uses the slot number as the
                    // run's start.
                    slots_.push_back({idx});
                    gfx::DrawInstance d{p.shape, p.world, p.colour, p.unlit};
                    kept.resize(kept.size() + gfx::kInstanceFloats);
                    gfx::pack_instance(d, &kept[kept.size() - gfx::kInstanceFloats]);
                }
            }
            sec.count = static_cast<std::uint32_t>(slots_.size()) - sec.first;
            if (sec.count) sections_.push_back(sec);
        }
    // The new version is what tells the renderer that the kept instances differ from those it has.
    list_.kept_version = ++version_;
    layout_due_ = layout_now_ = false;
    since_layout_ = 0;
}

// Decides drawn, alpha and coarse for one record. A null frustum means the cell is already known
// to be in view, so only the distance counts. With culling off the record is drawn in full detail
// and without fading.
void SceneDraw::judge(Record& r, const Frustum* frustum, vec3 eye) const {
    r.alpha = 1;
    r.coarse = false;
    if (!culling_) {
        r.drawn = true;
        return;
    }
    if (frustum && !frustum->sees(r.sphere)) {
        r.drawn = false;
        return;
    }
    const float d = glm::distance(r.sphere.centre, eye);
    // A positive fade distance is used as it stands, a negative one passes 0 on, and 0 takes the
    // default for the model's radius.
    const float given = r.renderer->fade_distance;
    r.alpha = fade_alpha(d, given > 0   ? given
                            : given < 0 ? 0
                                        : default_fade_distance(r.sphere.radius));
    r.drawn = r.alpha > 0;
    r.coarse = coarse_at(d, r.sphere.radius);
}

// Judges the kept records a cell at a time: a cell outside drops its models without looking at
// them, one inside skips their sphere tests, and only a crossing one tests each sphere. With
// culling off each cell passes as inside.
void SceneDraw::cull_kept(const Frustum& frustum, vec3 eye) {
    for (const Cell& c : cells_) {
        Frustum::Side side = culling_ ? frustum.box(c.lo, c.hi) : Frustum::Side::Inside;
        for (std::uint32_t k = c.first; k < c.first + c.count; ++k) {
            Record& r = records_[kept_order_[k]];
            if (!r.kept) continue;  // changed since: judged with the moving ones
            if (side == Frustum::Side::Outside)
                r.drawn = false;
            else
                judge(r, side == Frustum::Side::Crossing ? &frustum : nullptr, eye);
        }
    }
}

// Packs what the kept buffer cannot supply this frame. Runs after cull_kept(), whose drawn and
// alpha values for the kept records are read here.
void SceneDraw::collect_frame(const Frustum& frustum, vec3 eye) {
    pending_.clear();
    for (Record& r : records_) {
        if (!r.kept) judge(r, &frustum, eye);
        // A kept model that is fading is drawn from here, with its alpha.
        if (!r.drawn || (r.kept && r.alpha >= 1)) continue;
        for (std::uint32_t i = 0; i < r.part_count; ++i) {
            const Part& p = parts_[r.first_part + i];
            vec4 c = p.colour;
            // An opaque part at alpha 0.5 gets a translucent key and so is drawn after the opaque
            // runs; its stored colour stays as it was.
            c.a *= r.alpha;
            pending_.push_back({run_key(translucent(c), p.shape, r.coarse && has_coarse(p.shape)),
                                {p.shape, p.world, c, p.unlit}});
        }
    }
    // Flat sprites (guide trails): a unit plane in the object's XZ plane, in the
    // sprite's fill colour times the tint, unlit so that trails read clearly.
    static const Bounds kUnitPlane = [] {
        Bounds b;
        b.add({-0.5f, 0, -0.5f});
        b.add({0.5f, 0, 0.5f});
        return b;
    }();
    for (SpriteRenderer* s : sprites_) {
        // Asked again each frame, since the list is only as fresh as the last gather and the tint
        // may have faded to nothing.
        if (!s->active_and_enabled() || s->color.a <= 0) continue;
        gfx::DrawInstance d;
        d.shape = gfx::Shape::Plane;
        d.model = s->object().world_matrix();
        if (culling_ && !frustum.sees(world_sphere(d.model, kUnitPlane))) continue;
        if (s->sprite && s->sprite->shape == SpriteShape::Circle) {
            // A round sprite is a thin disc of the plane's size, not a square.
            d.shape = gfx::Shape::Cylinder;
            d.model = glm::scale(d.model, vec3(1, 0.02f, 1));
        }
        Colour fill = s->sprite ? s->sprite->colour : Colour{};
        d.colour = vec4(fill.r * s->color.r, fill.g * s->color.g, fill.b * s->color.b,
                        fill.a * s->color.a);
        d.unlit = 1;
        pending_.push_back({run_key(translucent(d.colour), d.shape, false), d});
    }
    (void)eye;
}

// Sorts the frame's instances by key and merges their runs with those of the kept buffer. Keys
// rise from opaque to translucent, so the runs come out in drawing order.
void SceneDraw::build_runs() {
    list_.runs.clear();
    // This frame's instances by run, in order of their keys (a counting sort).
    bucket_.assign(kRunKeys + 1, 0);
    // Counting one place up makes the running sum below give each key's start: counts of 2, 0 and
    // 3 for the first keys become 0, 2, 2, 5, so key 2 covers instances 2 to 4.
    for (const Pending& p : pending_) ++bucket_[p.key + 1];
    for (std::uint32_t k = 0; k < kRunKeys; ++k) bucket_[k + 1] += bucket_[k];
    list_.frame.resize(pending_.size() * gfx::kInstanceFloats);
    {
        std::vector<std::uint32_t>& at = fill_;
        // Packing moves these copies forward; bucket_ itself must stay as it is, because
        // frame_run() reads each run's start and length from it.
        at.assign(bucket_.begin(), bucket_.end() - 1);
        for (const Pending& p : pending_)
            gfx::pack_instance(p.instance, &list_.frame[at[p.key]++ * gfx::kInstanceFloats]);
    }
    auto frame_run = [&](std::uint32_t key) {
        std::uint32_t first = bucket_[key], count = bucket_[key + 1] - bucket_[key];
        if (!count) return;
        gfx::DrawRun run;
        run.translucent = key >= 2u * kShapes;
        run.shape = static_cast<gfx::Shape>((key % (2u * kShapes)) / 2u);
        run.coarse = key % 2u == 1u;
        run.kept = false;
        run.first = first;
        run.count = count;
        list_.runs.push_back(run);
    };
    // Never set back within the loop: layout() wrote the sections in the same order as the keys,
    // by translucency and then shape, so one pass over both meets each section at its key.
    std::size_t sec = 0;
    for (std::uint32_t key = 0; key < kRunKeys; key += 2) {
        const bool transl = key >= 2u * kShapes;
        const auto shape = static_cast<gfx::Shape>((key % (2u * kShapes)) / 2u);
        // The kept runs of this shape: the slots whose model is drawn from the
        // kept buffer, fine ones first, then coarse.
        scratch_runs_.clear();
        for (; sec < sections_.size() && sections_[sec].shape == shape &&
               sections_[sec].translucent == transl;
             ++sec) {
            const Section& s = sections_[sec];
            for (std::uint32_t i = s.first; i < s.first + s.count; ++i) {
                const Record& r = records_[slots_[i].record];
                if (!r.kept || !r.drawn || r.alpha < 1) continue;
                const bool coarse = r.coarse && has_coarse(shape);
                // Neighbouring slots of the same detail grow one run. If slots 4, 5, 6 and 8 are
                // drawn fine and 7 is hidden, the runs are 4 with count 3 and 8 with count 1.
                if (!scratch_runs_.empty() && scratch_runs_.back().coarse == coarse &&
                    scratch_runs_.back().first + scratch_runs_.back().count == i) {
                    ++scratch_runs_.back().count;
                    continue;
                }
                gfx::DrawRun run;
                run.shape = shape;
                run.translucent = transl;
                run.coarse = coarse;
                run.kept = true;
                run.first = i;
                run.count = 1;
                scratch_runs_.push_back(run);
            }
        }
        for (int coarse = 0; coarse < 2; ++coarse) {
            for (const gfx::DrawRun& run : scratch_runs_)
                if (run.coarse == (coarse == 1)) list_.runs.push_back(run);
            frame_run(key + static_cast<std::uint32_t>(coarse));
        }
    }
}

// The one entry point for a frame. Without a camera it returns early with an empty list and leaves
// the records alone; without a light the caller's lighting stays as passed in.
bool SceneDraw::prepare(const World& world, int width, int height, gfx::ViewSetup& view,
                        gfx::SceneLighting& light) {
    list_.runs.clear();
    list_.frame.clear();
    list_.in_scene = 0;
    view.width = width;
    view.height = height;
    Camera* cam = active_camera(world);
    if (!cam) return false;
    float aspect =
        height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 16.0f / 9.0f;
    view.view = cam->view_matrix();
    view.projection = cam->projection_matrix(aspect);
    view.clear_colour = {cam->clear_colour.r, cam->clear_colour.g, cam->clear_colour.b, 1};
    // The haze is full by the camera's far plane at the latest, so nothing pops
    // out of a clear sky, and softens the far edge of the ground before that.
    view.fog_end = std::clamp(cam->far, 1.0f, 250.0f);
    // A far plane of 100 gives fog from 25 to 100; one of 1000 is cut to 250 and the fog starts at
    // 40.
    view.fog_start = std::min(40.0f, view.fog_end * 0.25f);
    if (Light* l = active_light(world)) {
        light.direction = l->direction();
        light.colour = vec3(l->colour.r, l->colour.g, l->colour.b) * l->intensity;
        light.ambient = vec3(l->ambient.r, l->ambient.g, l->ambient.b);
    }

    gather(world);
    for (Record& r : records_) poll(r);
    ++since_layout_;
    // Comes after polling, so that stillness and spheres are current. A fresh gather cannot wait,
    // as the slots still number the old records; a layout that is merely due waits until 60 frames
    // have passed since the last, while changed models are drawn from the frame's own instances.
    if (layout_now_ || (layout_due_ && since_layout_ >= kRelayoutFrames)) layout();
    const Frustum frustum(view.projection * view.view);
    const vec3 eye = cam->object().position();
    cull_kept(frustum, eye);
    collect_frame(frustum, eye);
    build_runs();
    list_.in_scene = static_cast<int>(parts_in_scene());
    return true;
}

// Adds up the records' counts rather than taking the size of parts_, which may hold ranges that a
// model swap left unused.
std::size_t SceneDraw::parts_in_scene() const {
    std::size_t n = sprites_.size();
    for (const Record& r : records_) n += r.part_count;
    return n;
}

}  // namespace zd::app
