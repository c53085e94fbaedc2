/*
 * Turns a short list of waypoints into child objects while the scene is being expanded. Describing
 * the class also registers the expansion callback, which asks for the positions and writes one
 * prefab entry for each. A spacing that cannot be used yields no pieces and an error reported
 * against the Spacing field.
 */
#include "game/tasks/Trail_Path.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/scene/expansion.h"

namespace zd::game {

namespace {

// More pieces than this is a spacing typed in the wrong unit, not a trail.
constexpr std::size_t kMaxPieces = 1000;
// A leg a hair longer than a whole number of steps (rounded waypoints)
// takes no extra piece.
constexpr float kSlack = 1e-3f;

std::string piece_name(std::size_t i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "P%02zu", i);
    return buf;
}

void lay(const Trail_Path& t, nlohmann::json& keys, ExpansionError& error) {
    nlohmann::json children = nlohmann::json::array();
    // The name is built before the push, so numbering starts at P00; past P99 it simply grows to
    // three digits.
    for (vec3 p : Trail_Path::pieces(t.Waypoints, t.Spacing, error.message))
        children.push_back({{"prefab", t.Piece},
                            {"name", piece_name(children.size())},
                            {"position", {p.x, p.y, p.z}}});
    if (!error.message.empty()) error.field = "Spacing";
    keys["children"] = std::move(children);
}

}  // namespace

void Trail_Path::describe(ClassBuilder<Trail_Path>& c) {
    c.field("Waypoints", &Trail_Path::Waypoints)
        .field("Spacing", &Trail_Path::Spacing)
        .field("Piece", &Trail_Path::Piece);
    set_expansion("Trail_Path", &lay);
}

std::vector<vec3> Trail_Path::pieces(const std::vector<vec3>& waypoints, float spacing,
                                     std::string& error) {
    std::vector<vec3> out;
    if (waypoints.empty()) return out;
    // The negated test also catches NaN, which a plain spacing <= 0 would let through.
    if (!(spacing > 0) || !std::isfinite(spacing)) {
        error = "must be a length above 0 (metres between pieces)";
        return out;
    }
    out.push_back(waypoints.front());
    for (std::size_t w = 1; w < waypoints.size(); ++w) {
        const vec3 a = waypoints[w - 1], b = waypoints[w];
        const float length = glm::length(b - a);
        if (length <= kSlack) continue;  // a waypoint written twice
        // A leg of 8 with spacing 1.2 gives 6.67, so 7 steps of about 1.14.
        const double steps = std::ceil(double(length) / double(spacing) - double(kSlack));
        // Compared as a double before the cast below, since a tiny spacing can give a count too
        // large for int.
        if (out.size() + steps > kMaxPieces) {
            error = "makes more than " + std::to_string(kMaxPieces) +
                    " pieces along these waypoints: a spacing in metres?";
            return {};
        }
        // A very short leg under a wide spacing can round to 0 steps; one step still puts a piece
        // on its end waypoint.
        const int n = std::max(1, int(steps));
        // Starts at 1 because the leg's first point is already in the list.
        for (int k = 1; k <= n; ++k) out.push_back(glm::mix(a, b, float(k) / float(n)));
    }
    return out;
}

}  // namespace zd::game
