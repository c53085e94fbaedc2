#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/trace/log.h"

namespace zd {

namespace {

const std::string kNoState;

// A state with no clip (or an empty one) still lasts a second, so exit times
// on it work like a pause.
float state_length(const AnimState& s) {
    return s.clip && s.clip->length > 0 ? s.clip->length : 1.0f;
}

bool state_loops(const AnimState& s) {
    return s.clip && s.clip->loop;
}

// Where a looping clip of length len is at t seconds into its state: the
// same as std::fmod (then wrapped up from below 0), to the bit. For t >= 0
// it does without the library call: len is a float, so k * len is exact in a
// double while k < 2^28, and t - k * len is then the remainder itself, which
// is always exactly representable, once k is the right count.
//
// loops is the count of whole loops the last call found: most calls are in
// the same loop as the last one. A wrong count gives a difference outside
// [0, len) even after rounding (rounding keeps a difference below 0 below 0
// and one at len or more at len or more), so one that lands inside is the
// right count and the remainder itself.
double loop_time(double t, double len, double& loops) {
    if (!(t >= 0 && t < len * 0x1p28)) {
        t = std::fmod(t, len);
        return t < 0 ? t + len : t;
    }
    if (const double r = t - loops * len; r >= 0 && r < len) return r;
    double k = static_cast<double>(static_cast<std::int64_t>(t / len));
    double r = t - k * len;
    // t / len rounds, so k may be one off either way.
    if (r < 0)
        k -= 1, r = t - k * len;
    else if (r >= len)
        k += 1, r = t - k * len;
    loops = k;
    return r;
}

nlohmann::json param_json(const AnimParam& p, float v) {
    switch (p.type) {
        case ParamType::Bool:
        case ParamType::Trigger:
            return v != 0;
        case ParamType::Int:
            return static_cast<int>(v);
        case ParamType::Float:
            return v;
    }
    return v;
}

}  // namespace

void Animator::describe(ClassBuilder<Animator>& c) {
    c.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("unscaledTime", &Animator::unscaledTime)
        .field("parameters", &Animator::parameters)
        .op(
            "Play", +[](Animator& a, std::string_view s) { a.play(s); })
        .op(
            "SetTrigger", +[](Animator& a, std::string_view s) { a.set_trigger(s); })
        .op(
            "SetBoolTrue", +[](Animator& a, std::string_view s) { a.set_bool(s, true); })
        .op(
            "SetBoolFalse", +[](Animator& a, std::string_view s) { a.set_bool(s, false); });
}

std::string Animator::owner() const {
    return "Animator on " + object().path();
}

void Animator::warn_once(const std::string& what) const {
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.push_back(what);
    log_warning(owner() + ": " + what);
}

bool Animator::ready() {
    if (!controller) return false;
    if (needs_reset_ || bound_ != controller) reset();
    return true;
}

Animator::~Animator() { write_pending(); }

void Animator::reset() {
    write_pending();
    needs_reset_ = false;
    bound_ = controller;
    layers_.clear();
    values_.clear();
    bindings_.clear();
    if (!bound_) return;
    for (auto& p : bound_->params) values_.push_back(p.value);
    for (const std::string& entry : parameters) {
        std::size_t eq = entry.find('=');
        int idx = bound_->find_param(entry.substr(0, eq));
        if (eq == std::string::npos || idx < 0) {
            warn_once("ignoring the starting value \"" + entry +
                      "\" (expected Name=value of a parameter)");
            continue;
        }
        std::string v = entry.substr(eq + 1);
        ParamType type = bound_->params[idx].type;
        if (type == ParamType::Bool || type == ParamType::Trigger) {
            if (v == "true" || v == "1")
                values_[idx] = 1;
            else if (v == "false" || v == "0")
                values_[idx] = 0;
            else
                warn_once("ignoring the starting value \"" + entry + "\" (expected true or false)");
            continue;
        }
        char* end = nullptr;
        float f = std::strtof(v.c_str(), &end);
        if (v.empty() || *end != '\0' || !std::isfinite(f)) {
            warn_once("ignoring the starting value \"" + entry + "\" (expected a number)");
            continue;
        }
        values_[idx] = type == ParamType::Int ? std::trunc(f) : f;
    }
    bindings_.resize(bound_->targets.size());
    deferred_.assign(bound_->targets.size(), 0);
    layers_.resize(bound_->layers.size());
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const AnimLayer& l = bound_->layers[i];
        const AnimState& s = l.states[l.default_state];
        layers_[i].cur = {l.default_state, rate(s) < 0 && !state_loops(s) ? state_length(s) : 0.0};
        emit_state(static_cast<int>(i));
    }
    apply();
}

void Animator::on_enabled() {
    if (needs_reset_ || bound_ != controller) reset();
}

void Animator::on_disabled() {
    needs_reset_ = true;
}

void Animator::on_frame() {
    step(unscaledTime ? time().unscaled_delta : time().delta);
}

void Animator::step(float dt) {
    if (!ready()) return;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const AnimLayer& l = bound_->layers[i];
        LayerRun& run = layers_[i];
        if (!run.settled) check_transitions(static_cast<int>(i));
        advance(run.cur, l, dt);
        if (run.fade_len > 0) {
            advance(run.prev, l, dt);
            run.fade += dt * std::abs(speed);
            if (run.fade >= run.fade_len) run.fade_len = 0, run.prev.state = -1;
        }
    }
    apply();
}

float Animator::rate(const AnimState& s) const {
    float r = speed * s.speed;
    if (s.speed_param >= 0 && s.speed_param < static_cast<int>(values_.size()))
        r *= values_[s.speed_param];
    return r;
}

void Animator::advance(Playing& p, const AnimLayer& layer, float dt) {
    if (p.state < 0) return;
    const AnimState& s = layer.states[p.state];
    p.time += static_cast<double>(dt) * rate(s);
    if (!state_loops(s)) p.time = std::clamp(p.time, 0.0, static_cast<double>(state_length(s)));
}

void Animator::check_transitions(int li) {
    const AnimLayer& l = bound_->layers[li];
    LayerRun& run = layers_[li];
    if (run.fade_len > 0 || run.cur.state < 0) return;  // step() asks only for an unsettled layer
    float norm = static_cast<float>(run.cur.time / state_length(l.states[run.cur.state]));
    bool timed = false;
    for (const AnimTransition& t : l.transitions) {
        if (t.from >= 0 ? t.from != run.cur.state : t.to == run.cur.state) continue;
        timed = timed || t.exit_time;
        if (t.exit_time && norm < *t.exit_time) continue;
        bool pass = true;
        for (const AnimCondition& c : t.conditions) {
            float v = values_[c.param];
            switch (c.op) {
                case CondOp::IsTrue:
                case CondOp::Triggered:
                    pass = v != 0;
                    break;
                case CondOp::IsFalse:
                    pass = v == 0;
                    break;
                case CondOp::Greater:
                    pass = v > c.value;
                    break;
                case CondOp::Less:
                    pass = v < c.value;
                    break;
                case CondOp::Equal:
                    pass = v == c.value;
                    break;
                case CondOp::NotEqual:
                    pass = v != c.value;
                    break;
                case CondOp::GreaterEqual:
                    pass = v >= c.value;
                    break;
                case CondOp::LessEqual:
                    pass = v <= c.value;
                    break;
            }
            if (!pass) break;
        }
        if (!pass) continue;
        // A trigger is used up by the transition it fires.
        for (const AnimCondition& c : t.conditions)
            if (c.op == CondOp::Triggered) values_[c.param] = 0, unsettle();
        start_state(li, t.to, t.offset * state_length(l.states[t.to]), t.duration);
        return;
    }
    run.settled = !timed;
}

void Animator::start_state(int li, int state, double time, float fade) {
    LayerRun& run = layers_[li];
    if (fade > 0 && run.cur.state >= 0) {
        run.prev = run.cur;
        run.fade = 0;
        run.fade_len = fade;
    } else {
        run.fade_len = 0;
        run.prev.state = -1;
    }
    run.cur = {state, time};
    run.settled = false;
    emit_state(li);
    for (int p : bound_->layers[li].states[state].clears) set_param(p, 0);
}

void Animator::play(std::string_view state, int layer, float normalized_time) {
    if (!ready()) {
        warn_once("cannot play \"" + std::string(state) + "\" without a controller");
        return;
    }
    int li = -1, si = -1;
    int n = static_cast<int>(bound_->layers.size());
    if (layer >= 0 && layer < n) {
        si = bound_->layers[layer].find_state(state);
        if (si >= 0) li = layer;
    }
    for (int i = 0; li < 0 && i < n; ++i)
        if ((si = bound_->layers[i].find_state(state)) >= 0) li = i;
    if (li < 0) {
        warn_once("no state \"" + std::string(state) + "\"");
        return;
    }
    LayerRun& run = layers_[li];
    const AnimState& s = bound_->layers[li].states[si];
    if (std::isinf(normalized_time)) {
        if (run.cur.state == si) {
            run.fade_len = 0;
            run.prev.state = -1;
        } else {
            start_state(li, si, rate(s) < 0 && !state_loops(s) ? state_length(s) : 0.0, 0);
        }
    } else {
        double t = static_cast<double>(normalized_time) * state_length(s);
        if (!state_loops(s)) t = std::clamp(t, 0.0, static_cast<double>(state_length(s)));
        start_state(li, si, t, 0);
    }
    apply();
}

int Animator::param_index(std::string_view name, ParamType type, const char* what) const {
    if (!controller) return -1;
    if (bound_ == controller) {
        int i = bound_->find_param(name);
        if (i >= 0 && bound_->params[i].type == type) return i;
    }
    warn_once(std::string("no ") + what + " parameter \"" + std::string(name) + "\"");
    return -1;
}

void Animator::set_param(int index, float v) {
    if (values_[index] == v && bound_->params[index].type != ParamType::Trigger) return;
    values_[index] = v;
    unsettle();
    Trace& tr = world().trace();
    if (tr.enabled())
        tr.emit("param", {{"path", object().path()},
                          {"name", bound_->params[index].name},
                          {"value", param_json(bound_->params[index], v)}});
}

void Animator::set_bool(std::string_view name, bool v) {
    if (!ready()) return;
    if (int i = param_index(name, ParamType::Bool, "bool"); i >= 0) set_param(i, v ? 1.0f : 0.0f);
}

void Animator::set_float(std::string_view name, float v) {
    if (!ready() || !std::isfinite(v)) return;
    if (int i = param_index(name, ParamType::Float, "float"); i >= 0) set_param(i, v);
}

void Animator::set_int(std::string_view name, int v) {
    if (!ready()) return;
    if (int i = param_index(name, ParamType::Int, "int"); i >= 0)
        set_param(i, static_cast<float>(v));
}

void Animator::set_trigger(std::string_view name) {
    if (!ready()) return;
    if (int i = param_index(name, ParamType::Trigger, "trigger"); i >= 0) set_param(i, 1);
}

void Animator::reset_trigger(std::string_view name) {
    if (!ready()) return;
    if (int i = param_index(name, ParamType::Trigger, "trigger"); i >= 0)
        values_[i] = 0, unsettle();
}

void Animator::unsettle() {
    for (LayerRun& run : layers_) run.settled = false;
}

bool Animator::get_bool(std::string_view name) const {
    int i = param_index(name, ParamType::Bool, "bool");
    return i >= 0 && values_[i] != 0;
}

float Animator::get_float(std::string_view name) const {
    int i = param_index(name, ParamType::Float, "float");
    return i >= 0 ? values_[i] : 0.0f;
}

int Animator::get_int(std::string_view name) const {
    int i = param_index(name, ParamType::Int, "int");
    return i >= 0 ? static_cast<int>(values_[i]) : 0;
}

bool Animator::has_parameter(std::string_view name) const {
    return controller && controller->find_param(name) >= 0;
}

const std::string& Animator::current_state(int layer) const {
    if (!bound_ || layer < 0 || layer >= static_cast<int>(layers_.size()) ||
        layers_[layer].cur.state < 0)
        return kNoState;
    return bound_->layers[layer].states[layers_[layer].cur.state].name;
}

float Animator::normalized_time(int layer) const {
    if (!bound_ || layer < 0 || layer >= static_cast<int>(layers_.size()) ||
        layers_[layer].cur.state < 0)
        return 0;
    const AnimState& s = bound_->layers[layer].states[layers_[layer].cur.state];
    return static_cast<float>(layers_[layer].cur.time / state_length(s));
}

bool Animator::is_in_transition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].fade_len > 0;
}

const AnimClip* Animator::clip_at(const AnimLayer& layer, const Playing& p, float& t) const {
    if (p.state < 0) return nullptr;
    const AnimClip* clip = layer.states[p.state].clip.get();
    if (!clip) return nullptr;
    double len = clip->length;
    t = static_cast<float>(clip->loop && len > 0 ? loop_time(p.time, len, p.loops)
                                                 : std::clamp(p.time, 0.0, len));
    return clip;
}

void Animator::sample_into(const AnimLayer& layer, const Playing& p, std::vector<AnimValue>& out,
                           std::vector<char>& has) const {
    float t = 0;
    const AnimClip* clip = clip_at(layer, p, t);
    if (!clip) return;
    for (const ClipTrack& track : clip->tracks) {
        track.curve.sample_into(t, out[track.target]);
        has[track.target] = 1;
    }
}

void Animator::apply() {
    if (!bound_) return;
    std::size_t n = bound_->targets.size();
    Scratch& sc = scratch_;
    auto& out = sc.out;
    const OwnerName who{[](const void* a) { return static_cast<const Animator*>(a)->owner(); },
                        this};
    if (layers_.size() == 1 && layers_[0].fade_len <= 0) {
        // One clip at full weight, as most animators play: each track goes
        // straight to its target. The tracks are in the order of their
        // targets, the order the blending below writes in.
        //
        // A pose for an object whose moves nobody listens for (here or
        // below) is put off until someone looks at that object's transform
        // or changes it: with no window, nobody looks at most bones at all.
        // Every such write sets what the last one set, so only the last one
        // needs doing; a pose owed from another clip is written first.
        float t = 0;
        const AnimClip* clip = clip_at(bound_->layers[0], layers_[0].cur, t);
        if (pending_clip_ && pending_clip_ != clip) write_pending();
        if (!clip) return;
        // The whole pose of this clip is still owed, not looked at since:
        // it is owed as of now. (Whatever could change which objects the
        // tracks find, or whether they may wait, looks at one of them, or
        // destroys one, and so has the pose written first.)
        if (pending_clip_ == clip && owed_all_) {
            pending_t_ = t;
            return;
        }
        out.resize(n);
        std::size_t owed = 0;
        for (const ClipTrack& track : clip->tracks) {
            const std::size_t k = track.target;
            const AnimTarget& target = bound_->targets[k];
            if (!TargetBinding::can_wait(target)) {
                track.curve.sample_into(t, out[k]);
                bindings_[k].write(object(), target, out[k], who);
                continue;
            }
            Object* obj = bindings_[k].find(object(), target, who);
            if (!obj) continue;
            if (obj->watched_below()) {
                track.curve.sample_into(t, out[k]);
                bindings_[k].write_to(*obj, target, out[k]);
                continue;
            }
            obj->put_off_pose(this);
            deferred_[k] = 1;
            pending_clip_ = clip;
            pending_t_ = t;
            ++owed;
        }
        owed_all_ = owed == clip->tracks.size();
        return;
    }
    write_pending();
    out.resize(n);
    // Values are only read where has[] says they were set this time.
    sc.cur.resize(n), sc.prev.resize(n);
    sc.has.assign(n, 0), sc.has_cur.resize(n), sc.has_prev.resize(n);
    auto& has = sc.has;
    auto& has_prev = sc.has_prev;
    auto& prev = sc.prev;
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const AnimLayer& l = bound_->layers[li];
        const LayerRun& run = layers_[li];
        // The first layer has full weight and nothing under it: it samples straight into out.
        const bool base = li == 0;
        auto& cur = base ? out : sc.cur;
        auto& has_cur = base ? has : sc.has_cur;
        if (!base) std::fill(has_cur.begin(), has_cur.end(), 0);
        sample_into(l, run.cur, cur, has_cur);
        if (run.fade_len > 0) {
            std::fill(has_prev.begin(), has_prev.end(), 0);
            sample_into(l, run.prev, prev, has_prev);
            float w = run.fade / run.fade_len;
            for (std::size_t k = 0; k < n; ++k) {
                if (has_prev[k] && has_cur[k])
                    cur[k] = blend(prev[k], cur[k], w);
                else if (has_prev[k])
                    assign_value(cur[k], prev[k]), has_cur[k] = 1;
            }
        }
        if (base) continue;
        float weight = std::clamp(l.weight, 0.0f, 1.0f);
        for (std::size_t k = 0; k < n; ++k) {
            if (!has_cur[k]) continue;
            if (weight < 1 && !has[k]) {
                has[k] = bindings_[k].read(object(), bound_->targets[k], out[k], who) ? 1 : 0;
                if (!has[k]) continue;
            }
            if (weight < 1)
                out[k] = blend(out[k], cur[k], weight);
            else
                assign_value(out[k], cur[k]);
            has[k] = 1;
        }
    }
    for (std::size_t k = 0; k < n; ++k)
        if (has[k]) bindings_[k].write(object(), bound_->targets[k], out[k], who);
}

void Animator::write_pending() {
    const AnimClip* clip = pending_clip_;
    if (!clip) return;
    pending_clip_ = nullptr;
    // Only objects still owed the pose get it (2): one that was looked at or
    // changed since has had it. Every mark goes before any write, so that a
    // write finds nothing owed and asks for nothing.
    for (const ClipTrack& track : clip->tracks) {
        char& d = deferred_[track.target];
        if (!d) continue;
        const Object* obj = bindings_[track.target].found();
        d = obj && obj->pose_pending_from(this) ? 2 : 0;
    }
    for (const ClipTrack& track : clip->tracks)
        if (deferred_[track.target]) bindings_[track.target].found()->pose_written(this);
    for (const ClipTrack& track : clip->tracks) {
        const std::size_t k = track.target;
        if (!deferred_[k]) continue;
        deferred_[k] = 0;
        track.curve.sample_into(pending_t_, scratch_.out[k]);
        bindings_[k].write_to(*bindings_[k].found(), bound_->targets[k], scratch_.out[k]);
    }
}

void Animator::emit_state(int li) {
    Trace& tr = world().trace();
    if (!tr.enabled()) return;
    tr.emit("anim", {{"path", object().path()}, {"state", current_state(li)}});
}

}  // namespace zd
