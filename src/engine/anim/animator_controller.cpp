/*
 * Turns the JSON description of an animator into an AnimatorController, replacing names with
 * indexes and stopping at the first error. Parser works in dependency order: parameters first,
 * then named clips, then layers, since states and conditions look up parameters and states look up
 * clips. Within a layer the states come before the default and the transitions that name them.
 * Steps return false once the shared error string is set, and callers pass that straight up, so a
 * controller may be partly filled when parsing fails. The two lookups at the end turn names into
 * the same indexes, for the parser and for the running animator.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zd {

namespace {

// Returns false so that a caller can set the message and leave in one statement: return
// fail(error, ...).
bool fail(std::string& error, std::string msg) {
    error = std::move(msg);
    return false;
}

// Refuses misspelt keys, which would otherwise be ignored and leave a default in force without a
// word. Callers check that j is an object first: items() on a list would give its positions as
// keys.
bool only_keys(const nlohmann::json& j, std::initializer_list<std::string_view> allowed,
               std::string_view what, std::string& error) {
    for (auto& [k, v] : j.items())
        if (std::find(allowed.begin(), allowed.end(), k) == allowed.end())
            return fail(error, std::string(what) + ": unknown key \"" + k + "\"");
    return true;
}

// A missing key succeeds and leaves out alone, so the caller sets the default beforehand. A key
// that is present must hold a number, so null is an error, and it must still be finite as a float:
// 1e300 is refused.
bool opt_number(const nlohmann::json& j, const char* key, float& out, std::string_view what,
                std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number() || !std::isfinite(j[key].get<float>()))
        return fail(error, std::string(what) + ": \"" + key + "\" must be a number");
    out = j[key].get<float>();
    return true;
}

// Follows the same contract as opt_number: out keeps its value when the key is missing, and a
// present key of another type is an error.
bool opt_string(const nlohmann::json& j, const char* key, std::string& out, std::string_view what,
                std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string())
        return fail(error, std::string(what) + ": \"" + key + "\" must be a string");
    out = j[key].get<std::string>();
    return true;
}

// State of one parse. It holds references to the controller, the loader and the error string, so
// it must not outlive the call that made it. The field order matters because from_json fills it by
// position.
struct Parser {
    AnimatorController& c;
    const AssetLoader& load;
    std::string& error;
    // Clips from the top-level "clips", shared by the states that refer to them by name. Clips
    // written inside a state are not entered here.
    std::map<std::string, std::shared_ptr<const AnimClip>, std::less<>> named_clips;
    // Maps a target's key to its index in c.targets. It spans all clips of the controller, so two
    // clips that move the same value get the same index, and the animator can blend them slot by
    // slot.
    std::map<std::string, int, std::less<>> target_index;

    // Fills c.params in file order. That position becomes the parameter's index, which conditions,
    // "speed_param" and "clears" store, so entries must not be reordered afterwards.
    bool params(const nlohmann::json& j) {
        if (!j.is_array()) return fail(error, "\"parameters\" must be a list");
        for (auto& p : j) {
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
                return fail(error, "a parameter needs a \"name\"");
            AnimParam a;
            a.name = p["name"].get<std::string>();
            std::string what = "parameter \"" + a.name + "\"";
            if (!only_keys(p, {"name", "type", "default"}, what, error)) return false;
            if (c.find_param(a.name) >= 0) return fail(error, what + " is declared twice");
            // A parameter without a "type" is a float.
            std::string type = "float";
            if (!opt_string(p, "type", type, what, error)) return false;
            if (type == "bool")
                a.type = ParamType::Bool;
            else if (type == "float")
                a.type = ParamType::Float;
            else if (type == "int")
                a.type = ParamType::Int;
            else if (type == "trigger")
                a.type = ParamType::Trigger;
            else
                return fail(error,
                            what + ": unknown type \"" + type + "\" (bool, float, int or trigger)");
            if (p.contains("default")) {
                const auto& d = p["default"];
                // Triggers take a boolean default just as bools do. An int needs a JSON integer,
                // so 3 passes and 3.0 does not, while a float takes either.
                bool ok = a.type == ParamType::Bool || a.type == ParamType::Trigger ? d.is_boolean()
                          : a.type == ParamType::Int ? d.is_number_integer()
                                                     : d.is_number();
                if (!ok) return fail(error, what + ": the default must be a " + type);
                // All types share one float: true is stored as 1 and false as 0, which is why the
                // animator tests bools and triggers against zero.
                a.value = d.is_boolean() ? (d.get<bool>() ? 1.0f : 0.0f) : d.get<float>();
            }
            c.params.push_back(std::move(a));
        }
        return true;
    }

    // Parses one clip, either a named one or one written inside a state. out is set only at the
    // end, so a failed parse leaves it as it was.
    bool clip(const nlohmann::json& j, const std::string& name,
              std::shared_ptr<const AnimClip>& out) {
        std::string what = "clip \"" + name + "\"";
        if (!j.is_object()) return fail(error, what + " must be an object");
        if (!only_keys(j, {"length", "loop", "tracks"}, what, error)) return false;
        auto cl = std::make_shared<AnimClip>();
        cl->name = name;
        if (j.contains("loop")) {
            if (!j["loop"].is_boolean())
                return fail(error, what + ": \"loop\" must be true or false");
            cl->loop = j["loop"].get<bool>();
        }
        if (j.contains("tracks")) {
            if (!j["tracks"].is_array()) return fail(error, what + ": \"tracks\" must be a list");
            for (std::size_t i = 0; i < j["tracks"].size(); ++i) {
                const auto& t = j["tracks"][i];
                std::string tw = what + ", track " + std::to_string(i);
                // Collects messages from the helpers apart from error, because parse_target and
                // parse_curve don't get the track's name and need it put in front, while only_keys
                // is given it.
                std::string e;
                if (t.is_object() &&
                    !only_keys(t, {"path", "property", "component", "field", "keys", "step"}, tw,
                               e))
                    return fail(error, e);
                AnimTarget target;
                if (!parse_target(t, target, e)) return fail(error, tw + ": " + e);
                ClipTrack track;
                if (!t.contains("keys")) return fail(error, tw + ": needs \"keys\"");
                // The curve is parsed against the target, so parse_target has to run first.
                if (!parse_curve(t["keys"], target, load, track.curve, e))
                    return fail(error, tw + ": " + e);
                if (t.contains("step")) {
                    if (!t["step"].is_boolean())
                        return fail(error, tw + ": \"step\" must be true or false");
                    track.curve.step = t["step"].get<bool>();
                }
                // Finds the target's shared slot or adds one at the end. If one clip moves A and B
                // they get 0 and 1; a second clip that moves B and C then gets 1 and 2.
                std::string key = target.key();
                auto it = target_index.find(key);
                if (it == target_index.end()) {
                    it = target_index.emplace(key, static_cast<int>(c.targets.size())).first;
                    c.targets.push_back(target);
                } else if (c.targets[it->second].dims != target.dims) {
                    // Tracks of different clips can meet in one slot, where their values are
                    // blended, so they must have the same number of dimensions.
                    return fail(
                        error,
                        tw + ": animates the same value as another track with a different shape");
                }
                track.target = it->second;
                // Sharing a target between clips is fine, but within one clip two tracks would
                // write the same slot and the later would win.
                for (auto& other : cl->tracks)
                    if (other.target == track.target)
                        return fail(error, tw + ": animates the same value twice");
                // The clip lasts at least as long as its longest track: tracks ending at 0.5 and
                // 1.25 give 1.25.
                cl->length = std::max(cl->length, track.curve.end_time());
                cl->tracks.push_back(std::move(track));
            }
            // The animator writes a clip's tracks as it samples them, and a
            // pose is written in the order of the targets.
            std::stable_sort(
                cl->tracks.begin(), cl->tracks.end(),
                [](const ClipTrack& a, const ClipTrack& b) { return a.target < b.target; });
        }
        // An explicit "length" replaces the one found from the tracks, longer or shorter. With
        // tracks ending at 1.25, a length of 2 holds the pose or delays the loop, and a length of
        // 1 leaves later keys unreached. Zero is allowed; the animator times such a state as one
        // second.
        float length = cl->length;
        if (!opt_number(j, "length", length, what, error)) return false;
        if (length < 0) return fail(error, what + ": \"length\" must not be negative");
        cl->length = length;
        out = std::move(cl);
        return true;
    }

    // Resolves the parameter first, because its type decides which other keys are needed: none for
    // a trigger, "is" for a bool, "op" and "value" for a number.
    bool condition(const nlohmann::json& j, AnimCondition& out, const std::string& what) {
        if (!j.is_object() || !j.contains("param") || !j["param"].is_string())
            return fail(error, what + ": a condition needs a \"param\"");
        if (!only_keys(j, {"param", "is", "op", "value"}, what, error)) return false;
        std::string name = j["param"].get<std::string>();
        out.param = c.find_param(name);
        if (out.param < 0) return fail(error, what + ": unknown parameter \"" + name + "\"");
        ParamType type = c.params[out.param].type;
        switch (type) {
            case ParamType::Trigger:
                // Naming the trigger is the whole condition. The animator sets it back to 0 when
                // the transition fires.
                out.op = CondOp::Triggered;
                return true;
            case ParamType::Bool:
                if (!j.contains("is") || !j["is"].is_boolean())
                    return fail(error,
                                what + ": the bool \"" + name + "\" needs \"is\": true or false");
                out.op = j["is"].get<bool>() ? CondOp::IsTrue : CondOp::IsFalse;
                return true;
            case ParamType::Float:
            case ParamType::Int:
                break;
        }
        if (!j.contains("op") || !j["op"].is_string() || !j.contains("value") ||
            !j["value"].is_number())
            return fail(error,
                        what + ": the number \"" + name + "\" needs an \"op\" and a \"value\"");
        std::string op = j["op"].get<std::string>();
        if (op == ">")
            out.op = CondOp::Greater;
        else if (op == "<")
            out.op = CondOp::Less;
        else if (op == "==")
            out.op = CondOp::Equal;
        else if (op == "!=")
            out.op = CondOp::NotEqual;
        else if (op == ">=")
            out.op = CondOp::GreaterEqual;
        else if (op == "<=")
            out.op = CondOp::LessEqual;
        else
            return fail(error, what + ": unknown op \"" + op + "\" (>, <, ==, !=, >=, <=)");
        out.value = j["value"].get<float>();
        return true;
    }

    // Reads a layer from j, which is either an entry of "layers" or the whole document in the
    // one-layer form. The caller has checked the keys and put a fallback in out.name.
    bool layer(const nlohmann::json& j, AnimLayer& out) {
        std::string what = "layer \"" + out.name + "\"";
        if (!opt_string(j, "name", out.name, what, error)) return false;
        // Built again because the name may just have changed; the first version served an error
        // about "name" itself.
        what = "layer \"" + out.name + "\"";
        if (!opt_number(j, "weight", out.weight, what, error)) return false;
        if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
            return fail(error, what + ": needs a non-empty list of \"states\"");
        for (auto& s : j["states"]) {
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
                return fail(error, what + ": a state needs a \"name\"");
            AnimState st;
            st.name = s["name"].get<std::string>();
            std::string sw = what + ", state \"" + st.name + "\"";
            if (!only_keys(s, {"name", "clip", "speed", "speed_param", "clears"}, sw, error)) return false;
            // Looks only at states already added, so the check must come before this one is
            // pushed.
            if (out.find_state(st.name) >= 0) return fail(error, sw + " is declared twice");
            if (!opt_number(s, "speed", st.speed, sw, error)) return false;
            if (s.contains("speed_param")) {
                std::string p;
                if (!opt_string(s, "speed_param", p, sw, error)) return false;
                // The animator multiplies the state's speed by this parameter, so only a float
                // will do. A missing name gives -1, which the test catches before it is used as an
                // index.
                st.speed_param = c.find_param(p);
                if (st.speed_param < 0 || c.params[st.speed_param].type != ParamType::Float)
                    return fail(error, sw + ": \"speed_param\" must name a float parameter");
            }
            if (s.contains("clears")) {
                if (!s["clears"].is_array()) return fail(error, sw + ": \"clears\" must be a list of bool parameters");
                for (const auto& n : s["clears"]) {
                    // An entry that isn't a string becomes -1 and so gets the same error as an
                    // unknown name. The animator sets these bools to 0 whenever the state starts.
                    int p = n.is_string() ? c.find_param(n.get<std::string>()) : -1;
                    if (p < 0 || c.params[p].type != ParamType::Bool)
                        return fail(error, sw + ": \"clears\" names " + n.dump() + ", not a bool parameter");
                    st.clears.push_back(p);
                }
            }
            // A string refers to a named clip, shared with other states; an object defines a clip
            // here, named after the state. With neither, the state has no clip and acts as a
            // one-second pause.
            if (s.contains("clip")) {
                const auto& cj = s["clip"];
                if (cj.is_string()) {
                    auto it = named_clips.find(cj.get<std::string>());
                    if (it == named_clips.end())
                        return fail(error, sw + ": unknown clip " + cj.dump());
                    st.clip = it->second;
                } else if (!clip(cj, st.name, st.clip)) {
                    // clip() has already written its message, so only the state's name is added in
                    // front.
                    error = sw + ": " + error;
                    return false;
                }
            }
            out.states.push_back(std::move(st));
        }
        // Read after the states so that it can name one of them. Without it, default_state keeps
        // its initial value.
        if (j.contains("default")) {
            std::string d;
            if (!opt_string(j, "default", d, what, error)) return false;
            out.default_state = out.find_state(d);
            if (out.default_state < 0)
                return fail(error, what + ": the default state \"" + d + "\" does not exist");
        }
        if (j.contains("transitions")) {
            if (!j["transitions"].is_array())
                return fail(error, what + ": \"transitions\" must be a list");
            // The animator takes the first transition that passes, so order is priority. Those
            // from any state go ahead of those from a given state, and each group keeps its file
            // order: from A, any, from B becomes any, from A, from B.
            std::vector<AnimTransition> from_any, from_state;
            for (std::size_t i = 0; i < j["transitions"].size(); ++i) {
                const auto& t = j["transitions"][i];
                std::string tw = what + ", transition " + std::to_string(i);
                if (!t.is_object()) return fail(error, tw + " must be an object");
                if (!only_keys(t, {"from", "any", "to", "when", "exit_time", "duration", "offset"},
                               tw, error))
                    return false;
                AnimTransition tr;
                bool any = t.contains("any") && t["any"] == true;
                // True when both are given or neither is. "any": false beside a "from" is
                // accepted, as it counts as not given.
                if (any == t.contains("from"))
                    return fail(error, tw + ": needs either \"from\" or \"any\": true");
                auto state_of = [&](const char* key, int& idx) {
                    if (!t.contains(key) || !t[key].is_string())
                        return fail(error, tw + ": needs \"" + key + "\"");
                    idx = out.find_state(t[key].get<std::string>());
                    if (idx < 0) return fail(error, tw + ": unknown state " + t[key].dump());
                    return true;
                };
                // For "any", tr.from keeps its initial value; the animator reads a negative from
                // as any state.
                if (!any && !state_of("from", tr.from)) return false;
                if (!state_of("to", tr.to)) return false;
                if (t.contains("when")) {
                    const auto& w = t["when"];
                    if (!w.is_array())
                        return fail(error, tw + ": \"when\" must be a list of conditions");
                    for (auto& cj : w) {
                        AnimCondition cond;
                        if (!condition(cj, cond, tw)) return false;
                        tr.conditions.push_back(cond);
                    }
                }
                if (t.contains("exit_time")) {
                    // Read through a local because tr.exit_time is optional and must stay empty
                    // when the key is missing. It counts in lengths of the state: 0.9 on a 2
                    // second clip is reached at 1.8 seconds, and 1.5 on a looping clip is halfway
                    // through the second round.
                    float e = 0;
                    if (!opt_number(t, "exit_time", e, tw, error)) return false;
                    tr.exit_time = e;
                }
                // With no conditions and no exit time, nothing would hold the transition back and
                // it would fire at the first check.
                if (tr.conditions.empty() && !tr.exit_time)
                    return fail(error, tw + ": needs conditions (\"when\") or an \"exit_time\"");
                // Duration is the fade in seconds, 0 being a straight cut. Offset is a fraction of
                // the new state's length: 0.25 into a 2 second state starts it at 0.5 seconds.
                if (!opt_number(t, "duration", tr.duration, tw, error)) return false;
                if (!opt_number(t, "offset", tr.offset, tw, error)) return false;
                if (tr.duration < 0) return fail(error, tw + ": \"duration\" must not be negative");
                (any ? from_any : from_state).push_back(std::move(tr));
            }
            out.transitions = std::move(from_any);
            for (auto& tr : from_state) out.transitions.push_back(std::move(tr));
        }
        return true;
    }

    // Accepts two layouts: a list of "layers", or a single layer's keys at the top level. The
    // first key check allows the keys of both, and later checks refuse the mixtures.
    bool run(const nlohmann::json& j) {
        if (!j.is_object()) return fail(error, "an animator must be an object");
        if (!only_keys(j,
                       {"kind", "name", "parameters", "clips", "layers", "states", "transitions",
                        "default"},
                       "animator", error))
            return false;
        if (j.contains("parameters") && !params(j["parameters"])) return false;
        if (j.contains("clips")) {
            if (!j["clips"].is_object()) return fail(error, "\"clips\" must map names to clips");
            for (auto& [name, cj] : j["clips"].items()) {
                std::shared_ptr<const AnimClip> cl;
                if (!clip(cj, name, cl)) return false;
                named_clips[name] = cl;
            }
        }
        // Equal means both or neither, and exactly one is required.
        if (j.contains("layers") == j.contains("states"))
            return fail(error,
                        "an animator needs either \"layers\" or the \"states\" of its one layer");
        if (j.contains("states")) {
            AnimLayer l;
            // Stands only if the document has no "name", because layer() reads that key from the
            // same object.
            l.name = "Base";
            if (!layer(j, l)) return false;
            c.layers.push_back(std::move(l));
            return true;
        }
        if (j.contains("transitions") || j.contains("default"))
            return fail(error, "\"transitions\" and \"default\" belong inside each layer");
        if (!j["layers"].is_array() || j["layers"].empty())
            return fail(error, "\"layers\" must be a non-empty list");
        for (std::size_t i = 0; i < j["layers"].size(); ++i) {
            const auto& lj = j["layers"][i];
            if (!lj.is_object())
                return fail(error, "layer " + std::to_string(i) + " must be an object");
            if (!only_keys(lj, {"name", "weight", "default", "states", "transitions"},
                           "layer " + std::to_string(i), error))
                return false;
            AnimLayer l;
            l.name = "Layer " + std::to_string(i);
            if (!layer(lj, l)) return false;
            c.layers.push_back(std::move(l));
        }
        return true;
    }
};

}  // namespace

// Gives the same spelling that "type" accepts in the JSON. The strings are literals, so the
// pointer stays valid; "?" covers a value outside the enum.
const char* param_type_name(ParamType t) {
    switch (t) {
        case ParamType::Bool:
            return "bool";
        case ParamType::Float:
            return "float";
        case ParamType::Int:
            return "int";
        case ParamType::Trigger:
            return "trigger";
    }
    return "?";
}

// Linear search for an exact match, or -1. Names within a parsed layer are unique, so the first
// match is the only one.
int AnimLayer::find_state(std::string_view n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// The result indexes params, and equally the animator's own list of current values, which is built
// in the same order. It is -1 for an unknown name.
int AnimatorController::find_param(std::string_view n) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == n) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::from_json(const nlohmann::json& j,
                                                                  std::string* error,
                                                                  const AssetLoader& load) {
    return parse_asset<AnimatorController>("animator", error, [&](AnimatorController& c, std::string& e) {
        // The parser reports into e, the string handed to this callback, and starts with both
        // lookup maps empty, so nothing carries over between controllers.
        Parser p{c, load, e, {}, {}};
        return p.run(j);
    });
}

}  // namespace zd
