/*
 * Drives scene objects from a timeline by comparing what the tracks say for the current time with
 * what was last written, and writing only the differences. play() sizes those per-track caches to
 * the timeline it binds and resets them to values that mean nothing is written yet. evaluate()
 * then walks the track kinds in a fixed order, activations first, so a cue in the same step finds
 * its object already switched on. step() moves the clock, and after the end it returns before
 * evaluate(), which leaves the objects free to change.
 */
#include "engine/anim/cutscene_player.h"

#include <algorithm>
#include <set>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/trace/log.h"

namespace zd {

void CutscenePlayer::describe(ClassBuilder<CutscenePlayer>& c) {
    c.field("timeline", &CutscenePlayer::timeline)
        .field("playOnAwake", &CutscenePlayer::playOnAwake)
        .field("root", &CutscenePlayer::root)
        .op("Play", &CutscenePlayer::play)
        .op("Stop", &CutscenePlayer::stop);
}

// play() evaluates at once, so time 0 is written while the component is being created, not on its
// first frame.
void CutscenePlayer::on_created() {
    if (playOnAwake) play();
}

void CutscenePlayer::on_frame() {
    // The frame that started it does not also advance it.
    if (playing_ && world().time().frame != started_frame_) step(world().time().delta);
}

void CutscenePlayer::play() {
    if (!timeline) {
        log_warning("CutscenePlayer on " + object().path() + ": no timeline to play");
        return;
    }
    // The caches below are sized to this timeline, so swapping the timeline field during playback
    // takes effect only at the next play().
    bound_ = timeline;
    time_ = 0;
    playing_ = true;
    ended_ = false;
    started_frame_ = world().time().frame;
    activation_state_.assign(bound_->activations.size(), -1);
    cue_index_.assign(bound_->animations.size(), -1);
    camera_on_.assign(bound_->cameras.size(), std::string("\x01"));  // nothing known yet
    // -2 differs from -1 (between lines), so a timeline that opens without a line still clears the
    // text.
    line_index_.assign(bound_->subtitles.size(), -2);
    transform_last_.assign(bound_->transforms.size(), {});
    transform_written_.assign(bound_->transforms.size(), 0);
    emit("play");
    evaluate();
    if (ended_) emit("end");  // an empty timeline ends on its first frame
}

void CutscenePlayer::stop() {
    if (!playing_) return;
    playing_ = false;
    ended_ = false;
    time_ = 0;
    emit("stop");
}

void CutscenePlayer::step(float dt) {
    if (!playing_ || ended_ || !bound_) return;
    time_ += dt;
    // Clamping makes the last evaluation land on the end itself: at 9.9 of 10 s, a step of 0.3
    // samples 10, not 10.2. ended_ must be set before evaluate(), which passes it to the ranges
    // and at_end rules.
    if (time_ >= bound_->duration) {
        time_ = bound_->duration;
        ended_ = true;
    }
    evaluate();
    if (ended_) emit("end");
}

// Looked up afresh on each use, so root or the objects below it may change during playback.
Object* CutscenePlayer::find(const std::string& path) {
    Object* base = root.try_get();
    return resolve_path(base ? *base : object(), path);
}

void CutscenePlayer::emit(const char* action) {
    Trace& tr = world().trace();
    if (tr.enabled()) tr.emit("timeline", {{"path", object().path()}, {"action", action}});
}

void CutscenePlayer::evaluate() {
    if (!bound_) return;
    // play() gets here before any step(), so a zero duration is caught here for the end rules to
    // apply in that one pass.
    if (bound_->duration <= 0) ended_ = true;
    const float t = static_cast<float>(time_);
    const bool end = ended_;
    auto who = [this] { return "CutscenePlayer on " + object().path(); };
    auto missing = [&](const std::string& path) {
        log_warning(who() + ": no object at \"" + path + "\"");
    };

    for (std::size_t i = 0; i < bound_->activations.size(); ++i) {
        const ActivationTrack& tr = bound_->activations[i];
        bool on = std::any_of(tr.ranges.begin(), tr.ranges.end(),
                              [&](const TimeRange& r) { return r.contains(t, end); });
        if (end && tr.at_end == ActivationTrack::AtEnd::Active) on = true;
        if (end && tr.at_end == ActivationTrack::AtEnd::Inactive) on = false;
        if (activation_state_[i] == int(on)) continue;
        // Stored before the lookup, so a missing object is reported once per change rather than on
        // every step.
        activation_state_[i] = on;
        if (Object* o = find(tr.path))
            o->set_active(on);
        else
            missing(tr.path);
    }

    for (std::size_t i = 0; i < bound_->animations.size(); ++i) {
        const AnimationTrack& tr = bound_->animations[i];
        int idx = -1;
        // Relies on cues in time order, which the loader enforces. A long step plays only the
        // newest cue: with cues at 1.0 and 1.2, going from 0.9 to 1.3 moves the index from -1 to 1
        // and skips cue 0.
        for (std::size_t k = 0; k < tr.cues.size() && tr.cues[k].t <= t; ++k)
            idx = static_cast<int>(k);
        if (idx == cue_index_[i]) continue;
        cue_index_[i] = idx;
        if (idx < 0) continue;
        Object* o = find(tr.path);
        Animator* a = o ? o->get_component<Animator>() : nullptr;
        if (!a) {
            log_warning(who() + ": no Animator at \"" + tr.path + "\"");
            continue;
        }
        a->play(tr.cues[idx].state, tr.layer, tr.cues[idx].normalized);
    }

    for (std::size_t i = 0; i < bound_->transforms.size(); ++i) {
        const TransformTrack& tr = bound_->transforms[i];
        Object* o = find(tr.path);
        if (!o) {
            if (!transform_written_[i]) missing(tr.path);
            // Also silences the warning above until the next play().
            transform_written_[i] = 1;
            continue;
        }
        vec3 pos = tr.position.keys.empty() ? vec3(0) : vec3(tr.position.sample(t).n);
        quat rot{1, 0, 0, 0};
        if (!tr.rotation.keys.empty()) {
            // Rotations blend along the shortest arc between keys, not angle by angle.
            const auto& keys = tr.rotation.keys;
            // Finds the first key later than t, so a key exactly at t counts as reached. Outside
            // the keys, the first or last rotation holds.
            auto it = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float x, const Key& k) { return x < k.t; });
            if (it == keys.begin())
                rot = euler_degrees(vec3(keys.front().v.n));
            else if (it == keys.end())
                rot = euler_degrees(vec3(keys.back().v.n));
            else {
                const Key& a = *(it - 1);
                const Key& b = *it;
                // With keys at 2 s and 4 s, t = 2.5 gives w = 0.5 / 2 = 0.25.
                float w = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0f;
                rot = slerp(euler_degrees(vec3(a.v.n)), euler_degrees(vec3(b.v.n)), w);
            }
        }
        auto& last = transform_last_[i];
        if (transform_written_[i] && last.first == pos && last.second == rot) continue;
        last = {pos, rot};
        transform_written_[i] = 1;
        if (!tr.position.keys.empty()) tr.world ? o->set_position(pos) : o->set_local_position(pos);
        if (!tr.rotation.keys.empty()) tr.world ? o->set_rotation(rot) : o->set_local_rotation(rot);
    }

    for (std::size_t i = 0; i < bound_->cameras.size(); ++i) {
        const CameraTrack& tr = bound_->cameras[i];
        std::string on_path;
        // Where shots overlap, the last one listed wins: with A over 0-5 and B over 3-8, B is on
        // at 4.
        for (const auto& shot : tr.shots)
            if (shot.range.contains(t, end)) on_path = shot.path;
        if (on_path == camera_on_[i]) continue;
        camera_on_[i] = on_path;
        // Every camera of the track but the current shot's is off.
        std::set<std::string> seen;
        for (const auto& shot : tr.shots) {
            if (shot.path == on_path || !seen.insert(shot.path).second) continue;
            if (Object* o = find(shot.path))
                o->set_active(false);
            else
                missing(shot.path);
        }
        if (!on_path.empty()) {
            if (Object* o = find(on_path))
                o->set_active(true);
            else
                missing(on_path);
        }
    }

    for (std::size_t i = 0; i < bound_->subtitles.size(); ++i) {
        const SubtitleTrack& tr = bound_->subtitles[i];
        int idx = -1;
        for (std::size_t k = 0; k < tr.lines.size(); ++k)
            if (tr.lines[k].range.contains(t, end)) idx = static_cast<int>(k);
        if (idx == line_index_[i]) continue;
        line_index_[i] = idx;
        Object* o = find(tr.path);
        Component* c = o ? o->get_component(tr.component) : nullptr;
        const FieldInfo* f = c && c->class_info() ? c->class_info()->field(tr.field) : nullptr;
        // The cast to std::string below is valid only because of this kind check.
        if (!f || f->kind != FieldKind::String) {
            log_warning(who() + ": no " + tr.component + " with a text at \"" + tr.path + "\"");
            continue;
        }
        // The conditional yields a temporary copy, kept alive by the const reference. Between
        // lines it is empty, which clears the text.
        const std::string& text = idx >= 0 ? tr.lines[idx].text : std::string();
        auto& field = *static_cast<std::string*>(f->access->element(f->access->member(*c), 0));
        if (field == text) continue;
        // Written through the registry like any field, so the event is ours to write.
        field = text;
        Trace& trace = world().trace();
        if (trace.enabled()) trace.emit("text", {{"path", o->path()}, {"text", text}});
    }
}

}  // namespace zd
