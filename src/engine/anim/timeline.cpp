/*
 * Turns a JSON description into a Timeline, checking it strictly so that mistakes surface at load
 * time with a message naming the track. from_json() runs a Parser, whose run() checks the top
 * level and hands each track to the method for its type; that method fills a local track and
 * appends it only once the whole entry has passed. The first failure sets the error text and
 * returns false up the chain, so no later track is read. The methods also raise a shared latest
 * time, which run() takes as the default duration once the tracks are done.
 */
#include "engine/anim/timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"

namespace zd {

namespace {

// Returns false in every case, so a check can set the message and leave in one statement.
bool fail(std::string& error, std::string msg) {
    error = std::move(msg);
    return false;
}

// Expects an object, which the callers have checked. Refusing unknown keys turns a misspelt
// optional key, such as "at-end", into an error instead of a silently used default.
bool only_keys(const nlohmann::json& j, std::initializer_list<std::string_view> allowed,
               const std::string& what, std::string& error) {
    for (auto& [k, v] : j.items())
        if (std::find(allowed.begin(), allowed.end(), k) == allowed.end())
            return fail(error, what + ": unknown key \"" + k + "\"");
    return true;
}

// Converts to float before testing, because times are stored as floats: 1e39 is a valid JSON
// number but becomes infinite as a float and is refused.
bool finite_number(const nlohmann::json& j) {
    return j.is_number() && std::isfinite(j.get<float>());
}

bool read_string(const nlohmann::json& j, const char* key, std::string& out, bool required,
                 const std::string& what, std::string& error) {
    // A missing optional key leaves out untouched, so callers put the default in it beforehand.
    if (!j.contains(key)) return !required || fail(error, what + ": needs \"" + key + "\"");
    if (!j[key].is_string()) return fail(error, what + ": \"" + key + "\" must be a string");
    out = j[key].get<std::string>();
    return true;
}

// [start, end] with start <= end; the rest of the entry is left to the caller.
bool read_range(const nlohmann::json& j, TimeRange& out, const std::string& what,
                std::string& error) {
    // Longer arrays pass here, since shots and lines carry a third item; callers check the exact
    // size.
    if (!j.is_array() || j.size() < 2 || !finite_number(j[0]) || !finite_number(j[1]))
        return fail(error, what + ": expects [start, end, ...], got " + j.dump());
    out = {j[0].get<float>(), j[1].get<float>()};
    if (out.start < 0 || out.end < out.start)
        return fail(error, what + ": a range needs 0 <= start <= end, got " + j.dump());
    return true;
}

// One Parser serves one load: last starts at 0 and only grows. The references must outlive it, as
// they do inside from_json()'s callback.
struct Parser {
    Timeline& tl;
    std::string& error;
    float last = 0;  // end of the last item, for the default duration

    bool activation(const nlohmann::json& j, const std::string& what) {
        if (!only_keys(j, {"type", "path", "ranges", "at_end"}, what, error)) return false;
        ActivationTrack t;
        if (!read_string(j, "path", t.path, true, what, error)) return false;
        // Ranges may be left out or empty. The player then finds no range holding the time and
        // keeps the object off, unless at_end says otherwise at the end.
        if (j.contains("ranges")) {
            if (!j["ranges"].is_array())
                return fail(error, what + ": \"ranges\" must be a list of [start, end]");
            for (auto& r : j["ranges"]) {
                TimeRange range;
                if (!read_range(r, range, what, error)) return false;
                if (r.size() != 2)
                    return fail(error, what + ": a range is [start, end], got " + r.dump());
                last = std::max(last, range.end);
                t.ranges.push_back(range);
            }
        }
        std::string at_end = "keep";
        if (!read_string(j, "at_end", at_end, false, what, error)) return false;
        if (at_end == "keep")
            t.at_end = ActivationTrack::AtEnd::Keep;
        else if (at_end == "active")
            t.at_end = ActivationTrack::AtEnd::Active;
        else if (at_end == "inactive")
            t.at_end = ActivationTrack::AtEnd::Inactive;
        else
            return fail(error, what + ": \"at_end\" must be \"keep\", \"active\" or \"inactive\"");
        tl.activations.push_back(std::move(t));
        return true;
    }

    bool animation(const nlohmann::json& j, const std::string& what) {
        if (!only_keys(j, {"type", "path", "layer", "cues"}, what, error)) return false;
        AnimationTrack t;
        if (!read_string(j, "path", t.path, true, what, error)) return false;
        if (j.contains("layer")) {
            if (!j["layer"].is_number_integer())
                return fail(error, what + ": \"layer\" must be a whole number");
            t.layer = j["layer"].get<int>();
        }
        if (!j.contains("cues") || !j["cues"].is_array())
            return fail(error, what + ": needs \"cues\": [[time, \"State\"], ...]");
        for (auto& c : j["cues"]) {
            // The order of the tests matters: the size is known before c[1] and c[2] are indexed,
            // and a two-item cue never touches c[2].
            bool ok = c.is_array() && (c.size() == 2 || c.size() == 3) && finite_number(c[0]) &&
                      c[0] >= 0 && c[1].is_string() && (c.size() == 2 || finite_number(c[2]));
            if (!ok)
                return fail(error, what + ": a cue is [time, \"State\"(, normalized start)], got " +
                                       c.dump());
            AnimationTrack::Cue cue{c[0].get<float>(), c[1].get<std::string>(),
                                    c.size() == 3 ? c[2].get<float>() : 0};
            // The player stops scanning at the first cue later than the current time, so a cue out
            // of order would hide those behind it. Equal times pass; of two cues at 1.0, the
            // second is the one played.
            if (!t.cues.empty() && cue.t < t.cues.back().t)
                return fail(error, what + ": cues must be in time order");
            // Only the start of a cue counts, not the length of its clip: a timeline whose last
            // item is a cue at 4 ends at 4 by default, even if the clip runs on.
            last = std::max(last, cue.t);
            t.cues.push_back(std::move(cue));
        }
        tl.animations.push_back(std::move(t));
        return true;
    }

    bool transform(const nlohmann::json& j, const std::string& what) {
        if (!only_keys(j, {"type", "path", "space", "position", "rotation"}, what, error))
            return false;
        TransformTrack t;
        if (!read_string(j, "path", t.path, true, what, error)) return false;
        std::string space = "local";
        if (!read_string(j, "space", space, false, what, error)) return false;
        if (space != "local" && space != "world")
            return fail(error, what + ": \"space\" must be \"local\" or \"world\"");
        t.world = space == "world";
        if (!j.contains("position") && !j.contains("rotation"))
            return fail(error, what + ": needs \"position\" or \"rotation\" keys");
        AnimTarget vec;  // three numbers a key
        // parse_curve reports into a local string so that the message can be prefixed with the
        // track and the key.
        std::string e;
        if (j.contains("position") && !parse_curve(j["position"], vec, {}, t.position, e))
            return fail(error, what + ", position: " + e);
        if (j.contains("rotation") && !parse_curve(j["rotation"], vec, {}, t.rotation, e))
            return fail(error, what + ", rotation: " + e);
        last = std::max({last, t.position.end_time(), t.rotation.end_time()});
        tl.transforms.push_back(std::move(t));
        return true;
    }

    bool camera(const nlohmann::json& j, const std::string& what) {
        if (!only_keys(j, {"type", "shots"}, what, error)) return false;
        CameraTrack t;
        if (!j.contains("shots") || !j["shots"].is_array())
            return fail(error, what + ": needs \"shots\": [[start, end, \"camera path\"], ...]");
        for (auto& s : j["shots"]) {
            CameraTrack::Shot shot;
            if (!read_range(s, shot.range, what, error)) return false;
            if (s.size() != 3 || !s[2].is_string())
                return fail(error,
                            what + ": a shot is [start, end, \"camera path\"], got " + s.dump());
            shot.path = s[2].get<std::string>();
            last = std::max(last, shot.range.end);
            t.shots.push_back(std::move(shot));
        }
        tl.cameras.push_back(std::move(t));
        return true;
    }

    bool subtitle(const nlohmann::json& j, const std::string& what) {
        if (!only_keys(j, {"type", "path", "component", "field", "lines"}, what, error))
            return false;
        SubtitleTrack t;
        if (!read_string(j, "path", t.path, true, what, error) ||
            !read_string(j, "component", t.component, false, what, error) ||
            !read_string(j, "field", t.field, false, what, error))
            return false;
        // The class is looked up while loading, so it has to be registered before a timeline that
        // names it is parsed. Component and field may be omitted; SubtitleTrack's defaults then go
        // through the same check.
        const ClassInfo* info = Registry::global().find(t.component);
        if (!info) return fail(error, what + ": unknown component class \"" + t.component + "\"");
        const FieldInfo* f = info->field(t.field);
        // The player writes one string through a cast, so other kinds and arrays are refused here.
        if (!f || f->kind != FieldKind::String || f->is_array)
            return fail(error,
                        what + ": " + t.component + " has no string field \"" + t.field + "\"");
        if (!j.contains("lines") || !j["lines"].is_array())
            return fail(error, what + ": needs \"lines\": [[start, end, \"text\"], ...]");
        for (auto& l : j["lines"]) {
            SubtitleTrack::Line line;
            if (!read_range(l, line.range, what, error)) return false;
            if (l.size() != 3 || !l[2].is_string())
                return fail(error, what + ": a line is [start, end, \"text\"], got " + l.dump());
            line.text = l[2].get<std::string>();
            last = std::max(last, line.range.end);
            t.lines.push_back(std::move(line));
        }
        tl.subtitles.push_back(std::move(t));
        return true;
    }

    bool run(const nlohmann::json& j) {
        if (!j.is_object()) return fail(error, "a timeline must be an object");
        if (!only_keys(j, {"kind", "name", "duration", "tracks"}, "timeline", error)) return false;
        if (!j.contains("tracks") || !j["tracks"].is_array())
            return fail(error, "a timeline needs a list of \"tracks\"");
        for (std::size_t i = 0; i < j["tracks"].size(); ++i) {
            const auto& t = j["tracks"][i];
            std::string what = "track " + std::to_string(i);
            if (!t.is_object() || !t.contains("type") || !t["type"].is_string())
                return fail(error, what + ": needs a \"type\"");
            std::string type = t["type"].get<std::string>();
            what += " (" + type + ")";
            // Only the matching branch runs; the last one reports the unknown type and yields
            // false like a failed track.
            bool ok = type == "activation"  ? activation(t, what)
                      : type == "animation" ? animation(t, what)
                      : type == "transform" ? transform(t, what)
                      : type == "camera"    ? camera(t, what)
                      : type == "subtitle"
                          ? subtitle(t, what)
                          : fail(error, what +
                                            ": unknown type (activation, animation, transform, "
                                            "camera or subtitle)");
            if (!ok) return false;
        }
        tl.duration = last;
        // A given duration replaces the computed one and may be shorter or longer. With the last
        // range ending at 6, a duration of 10 keeps the clock running four seconds more, while
        // with 4 a cue at 5 is never reached. Zero is allowed and ends the timeline on its first
        // frame.
        if (j.contains("duration")) {
            if (!finite_number(j["duration"]) || j["duration"].get<float>() < 0)
                return fail(error, "\"duration\" must be a number of seconds, not negative");
            tl.duration = j["duration"].get<float>();
        }
        return true;
    }
};

}  // namespace

std::shared_ptr<Timeline> Timeline::from_json(const nlohmann::json& j, std::string* error) {
    return parse_asset<Timeline>("timeline", error, [&](Timeline& tl, std::string& e) {
        Parser p{tl, e};
        return p.run(j);
    });
}

}  // namespace zd
