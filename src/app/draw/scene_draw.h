#pragma once
// Turns the world's visible models into the renderer's runs of instances,
// leaving out what the camera cannot see.
//
// Every shown model is kept here between frames with its world matrix and
// bounding sphere. Models that stay put go into the kept instance buffer,
// laid out by shape and by the cell of a coarse grid they stand in, which is
// sent to the GPU only when that layout changes; the grid's cells are tested
// against the frustum first, so a cell out of view costs one box test. What
// moves, what is fading and the flat sprites are packed again each frame.
// The list of models is gathered again only when the world's shape or what
// is live in it changes: an inactive branch costs nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/culling.h"
#include "engine/window/mesh_renderer_gl.h"

namespace zd {
class MeshRenderer;
class SpriteRenderer;
}  // namespace zd

namespace zd::app {

struct FrameStats {
    int draw_calls = 0;
    int drawn = 0;     // instances drawn
    int in_scene = 0;  // instances the scene shows anywhere
    long triangles = 0;
    float gpu_ms = -1;  // the GPU's time for the scene; below 0 when the driver cannot time it
    std::size_t objects = 0;
};

// The F3 overlay's lines.
std::vector<std::string> overlay_lines(const FrameStats& s, float frame_ms);

class SceneDraw {
  public:
    // Fills list(), view and light from the active camera and light.
    // Returns false when no camera is active (the screen is cleared only).
    bool prepare(const World& world, int width, int height, gfx::ViewSetup& view,
                 gfx::SceneLighting& light);
    const gfx::DrawList& list() const { return list_; }

    // Off: everything shown is drawn, at full detail (for comparing).
    void set_culling(bool on) { culling_ = on; }
    bool culling() const { return culling_; }

    // Frames a model must stand still before it joins the kept buffer.
    static constexpr int kSettleFrames = 90;
    // The kept buffer is laid out again at most this often (in frames).
    static constexpr int kRelayoutFrames = 60;
    static constexpr float kCellSize = 24.0f;  // metres

    // For tests: what the last prepare decided about a renderer's model.
    struct Seen {
        bool listed = false, drawn = false, kept = false, coarse = false;
        float alpha = 0;
    };
    Seen seen(const MeshRenderer& r) const;

  private:
    struct Record {
        MeshRenderer* renderer = nullptr;
        const Object* object = nullptr;
        const void* model = nullptr;  // the model the parts were worked out for
        Bounds local;
        float fade_distance = 0;
        mat4 world{0};
        Sphere sphere;
        std::uint32_t first_part = 0, part_count = 0;
        int still = 0;      // frames since it last changed
        bool kept = false;  // drawn from the kept buffer (it has not changed since the layout)
        bool drawn = false, coarse = false;
        float alpha = 1;
        std::uint32_t cell = 0;
    };
    // One part of a model as the renderer gets it.
    struct Part {
        gfx::Shape shape = gfx::Shape::Box;
        mat4 local{1};
        vec4 colour{1};
        float unlit = 0;
        mat4 world{1};
    };
    struct Cell {
        vec3 lo{0}, hi{0};
        std::uint32_t first = 0, count = 0;  // in kept_order_
    };
    // A part in the kept buffer, in buffer order.
    struct Slot {
        std::uint32_t record = 0;
    };
    struct Section {
        gfx::Shape shape = gfx::Shape::Box;
        bool translucent = false;
        std::uint32_t first = 0, count = 0;  // in slots_ and the kept buffer
    };

    void gather(const World& world);
    void refresh_record(Record& r, std::uint32_t index);
    bool poll(Record& r);  // true when it changed
    void layout();
    void cull_kept(const Frustum& frustum, vec3 eye);
    void judge(Record& r, const Frustum* frustum, vec3 eye) const;
    void collect_frame(const Frustum& frustum, vec3 eye);
    void build_runs();
    std::size_t parts_in_scene() const;

    gfx::DrawList list_;

    bool culling_ = true;
    std::uint64_t shape_seen_ = ~std::uint64_t(0), live_seen_ = ~std::uint64_t(0);
    std::vector<Record> records_;
    std::vector<Part> parts_;
    std::vector<SpriteRenderer*> sprites_;
    std::vector<Record> old_records_;  // scratch for gather
    std::vector<Part> old_parts_;
    // The kept buffer's layout.
    std::vector<std::uint32_t> kept_order_;  // kept records by cell
    std::vector<Cell> cells_;
    std::vector<Slot> slots_;
    std::vector<Section> sections_;
    bool layout_due_ = true;
    bool layout_now_ = true;  // the records were gathered again: the layout names old ones
    int since_layout_ = 0;
    std::uint64_t version_ = 0;
    // Scratch for this frame's instances.
    struct Pending {
        std::uint32_t key;  // translucent, shape and mesh: the run it goes in
        gfx::DrawInstance instance;
    };
    std::vector<Pending> pending_;
    std::vector<std::uint32_t> bucket_, fill_;
    std::vector<gfx::DrawRun> scratch_runs_;
    std::vector<const Object*> walk_;
};

}  // namespace zd::app
