#include "app/validate/story_checks.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <set>
#include <string_view>

#include "app/validate/plan_query.h"

namespace zd::app {

namespace {

using plan::Box;

// The classes whose trigger fails the level when the player walks into it.
constexpr std::string_view kFailingTriggers[] = {"Water_Detection"};
// Doors and drawers a child opens: a trail may lead through a shut one.
constexpr std::string_view kOpenable[] = {"h004_openAnim_S", "h004_openDoor_S"};

// A child is about 1.1 m tall and 0.5 m wide: what rises from near the
// ground past its knees stops it, a gap narrower than its body does too.
constexpr float kKnee = 0.6f, kToes = 0.4f, kBodyRadius = 0.25f;
// A trail piece is hidden or cannot be walked over where something stands
// on it between its top and a child's head.
constexpr float kPieceClear = 0.2f, kHeadroom = 1.2f, kPieceMargin = 0.15f;
// A piece this far above or below its station's ground is off the ground.
constexpr float kPieceLift = 1.0f;
// A beacon this close above the top of something reads as standing on it.
constexpr float kBeaconClear = 0.6f;
// Heads, hats and posts are small; a roof or a slab over the station is not
// something it stands on.
constexpr float kHeadSize = 1.0f;

std::string metres(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", double(v));
    return buf;
}
std::string at(vec3 p) {
    return "(" + metres(p.x) + ", " + metres(p.z) + ")";
}
float flat_distance(vec3 a, vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// What every check looks up: world poses, stations and who lies under them.
struct Survey {
    const ScenePlan& plan;
    std::vector<mat4> world;
    std::vector<char> station, under_station, trail, under_trail, under_openable;
    std::vector<char> drop_off;  // where a ride lets the player off (its Ride_Stop)

    explicit Survey(const ScenePlan& p)
        : plan(p),
          world(plan::world_matrices(p)),
          station(plan::stations(p, world)),
          under_station(p.nodes.size()),
          trail(p.nodes.size()),
          under_trail(p.nodes.size()),
          under_openable(p.nodes.size()),
          drop_off(p.nodes.size()) {
        for (std::size_t i = 0; i < p.nodes.size(); ++i) {
            const PlanNode& n = p.nodes[i];
            trail[i] = plan::component(n, "Trail") != nullptr;
            const std::size_t up = std::size_t(n.parent);
            under_station[i] = station[i] || (n.parent >= 0 && under_station[up]);
            under_trail[i] = trail[i] || (n.parent >= 0 && under_trail[up]);
            bool openable = false;
            for (std::string_view cls : kOpenable) openable = openable || plan::component(n, cls);
            under_openable[i] = openable || (n.parent >= 0 && under_openable[up]);
            drop_off[i] = plan::component(n, "Ride_Stop") != nullptr;
        }
    }
    vec3 position(int i) const { return plan::world_point(world[std::size_t(i)], vec3(0)); }
    // What stands in the world outside trails, stations and the UI, as
    // boxes: the models' parts, and with solids the colliders too (then
    // without the doors and drawers a child opens).
    struct Drawn {
        Box box;
        int node;
    };
    std::vector<Drawn> drawn(bool solids) const {
        std::vector<Drawn> out;
        std::vector<Box> boxes;
        for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
            const PlanNode& n = plan.nodes[i];
            if (under_trail[i] || under_station[i] || (solids && under_openable[i]) ||
                plan::component(n, "RectTransform"))
                continue;
            boxes.clear();
            plan::model_boxes(n, world[i], boxes);
            if (auto solid = solids ? plan::solid_box(n, world[i]) : std::nullopt)
                boxes.push_back(*solid);
            for (const Box& b : boxes) out.push_back({b, int(i)});
        }
        return out;
    }
    std::string path(int i) const { return plan::path_of(plan, i); }
    // Present while the chapter of `root` plays: in an always-on root or in
    // that chapter, and not switched off below its root.
    bool present_with(int i, int root) const {
        int r = plan::root_of(plan, i);
        return (r == root || plan.nodes[std::size_t(r)].active) && plan::active_below_root(plan, i);
    }
};

// The station a trail leads to: its own object's or, going up, the nearest
// group that holds stations, the one of them nearest the trail's end.
int station_of(const Survey& s, int trail, vec3 end) {
    for (int a = trail; a >= 0; a = s.plan.nodes[std::size_t(a)].parent) {
        if (a != trail && s.station[std::size_t(a)]) return a;
        int best = -1;
        float best_d = 0;
        for (std::size_t i = std::size_t(a) + 1; i < s.plan.nodes.size(); ++i) {
            if (!s.station[i] || plan::is_under(s.plan, int(i), trail) ||
                !plan::is_under(s.plan, int(i), a))
                continue;
            float d = flat_distance(s.position(int(i)), end);
            if (best < 0 || d < best_d) best = int(i), best_d = d;
        }
        if (best >= 0) return best;
    }
    return -1;
}

}  // namespace

void check_trails(const ScenePlan& plan, ContentErrors& errors) {
    Survey s(plan);
    const std::vector<Survey::Drawn> obstacles = s.drawn(true);

    for (std::size_t t = 0; t < plan.nodes.size(); ++t) {
        if (!s.trail[t]) continue;
        std::vector<int> pieces;
        for (std::size_t j = t + 1; j < plan.nodes.size() && plan::is_under(plan, int(j), int(t));
             ++j)
            if (plan::component(plan.nodes[j], "SpriteRenderer")) pieces.push_back(int(j));
        if (pieces.empty()) continue;
        const int root = plan::root_of(plan, int(t));
        const std::string where = s.path(int(t));
        auto fault = [&](int piece, const std::string& text) {
            errors.push_back({plan.file, where, "Trail", "",
                              "piece " + plan.nodes[std::size_t(piece)].name + " " + text});
        };

        const vec3 first = s.position(pieces.front()), last = s.position(pieces.back());
        const int station = station_of(s, int(t), last);
        if (station < 0) {
            fault(pieces.back(), "ends at " + at(last) + " and no station lies near the trail");
        } else {
            const vec3 goal = s.position(station);
            if (float d = flat_distance(last, goal); d > kTrailEndReach)
                fault(pieces.back(), "(the last) at " + at(last) + " is " + metres(d) +
                                         " m from its station " + s.path(station) + " at " +
                                         at(goal) + " (at most " + metres(kTrailEndReach) + " m)");
            for (int p : pieces)
                if (float lift = s.position(p).y - goal.y; std::abs(lift) > kPieceLift) {
                    fault(p, "floats " + metres(lift) + " m off its station's ground");
                    break;
                }
        }

        // Where the player stands when the trail shows: at a station the
        // story handed over from, where a chapter puts the player, or where
        // a ride lets the player off.
        int from = -1;
        float from_d = 0;
        for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
            bool handover = (s.station[i] && int(i) != station) || plan.nodes[i].tag == "Player" ||
                            s.drop_off[i];
            if (!handover || plan::root_of(plan, int(i)) != root) continue;
            float d = flat_distance(s.position(int(i)), first);
            if (from < 0 || d < from_d) from = int(i), from_d = d;
        }
        if (from < 0 || from_d > kTrailStartReach)
            fault(pieces.front(),
                  "(the first) at " + at(first) + " starts " +
                      (from < 0 ? std::string("where nothing hands over")
                                : metres(from_d) + " m from the nearest hand-over point " +
                                      s.path(from)) +
                      " (a station, a player's start or a ride's stop, at most " +
                      metres(kTrailStartReach) + " m)");

        std::set<int> reported;
        for (int p : pieces) {
            const vec3 at_p = s.position(p);
            for (const Survey::Drawn& o : obstacles) {
                if (reported.count(o.node) || !o.box.contains_xz(at_p, kPieceMargin) ||
                    o.box.max.y < at_p.y + kPieceClear || o.box.min.y > at_p.y + kHeadroom ||
                    !s.present_with(o.node, root))
                    continue;
                reported.insert(o.node);
                fault(p, "at " + at(at_p) + " lies under " + s.path(o.node) +
                             ": a trail runs clear of furniture and people");
            }
        }
    }
}

void check_hazards(const ScenePlan& plan, ContentErrors& errors) {
    Survey s(plan);
    for (std::size_t h = 0; h < plan.nodes.size(); ++h) {
        const PlanNode& n = plan.nodes[h];
        const PlanComponent* failing = nullptr;
        for (std::string_view cls : kFailingTriggers)
            if ((failing = plan::component(n, cls))) break;
        if (!failing) continue;
        auto trigger = plan::trigger_box(n, s.world[h]);
        if (!trigger) continue;

        // A grid over the trigger and 20 m around it: cells a child's centre
        // cannot reach are those within its body of a solid collider.
        constexpr float kMargin = 20, kCell = 0.25f;
        const vec3 lo = trigger->min - vec3(kMargin, 0, kMargin),
                   hi = trigger->max + vec3(kMargin, 0, kMargin);
        const int w = int(std::ceil((hi.x - lo.x) / kCell)),
                  d = int(std::ceil((hi.z - lo.z) / kCell));
        std::vector<char> blocked(std::size_t(w) * std::size_t(d));
        const float ground = trigger->min.y;
        const int root = plan::root_of(plan, int(h));
        for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
            auto solid = plan::solid_box(plan.nodes[i], s.world[i]);
            if (!solid || solid->max.y < ground + kKnee || solid->min.y > ground + kToes ||
                !s.present_with(int(i), root))
                continue;
            int x0 = std::max(0, int((solid->min.x - kBodyRadius - lo.x) / kCell));
            int x1 = std::min(w - 1, int((solid->max.x + kBodyRadius - lo.x) / kCell));
            int z0 = std::max(0, int((solid->min.z - kBodyRadius - lo.z) / kCell));
            int z1 = std::min(d - 1, int((solid->max.z + kBodyRadius - lo.z) / kCell));
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x)
                    blocked[std::size_t(z) * std::size_t(w) + std::size_t(x)] = 1;
        }
        // Walk in from the edge of the grid, the open ground around.
        std::vector<char> seen(blocked.size());
        std::deque<int> open;
        for (int z = 0; z < d; ++z)
            for (int x = 0; x < w; ++x)
                if ((x == 0 || z == 0 || x == w - 1 || z == d - 1) &&
                    !blocked[std::size_t(z * w + x)]) {
                    seen[std::size_t(z * w + x)] = 1;
                    open.push_back(z * w + x);
                }
        while (!open.empty()) {
            const int c = open.front();
            open.pop_front();
            const int x = c % w, z = c / w;
            const vec3 centre(lo.x + (float(x) + 0.5f) * kCell, ground,
                              lo.z + (float(z) + 0.5f) * kCell);
            if (trigger->contains_xz(centre)) {
                errors.push_back(
                    {plan.file, s.path(int(h)), std::string(failing->cls->name), "",
                     "the trigger fails the level and can be walked into from the open ground: "
                     "nothing solid stops a child at " +
                         at(centre) + " (fence it like every pen)"});
                break;
            }
            const int next[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : next) {
                const int nx = x + step[0], nz = z + step[1];
                if (nx < 0 || nz < 0 || nx >= w || nz >= d) continue;
                const std::size_t k = std::size_t(nz * w + nx);
                if (seen[k] || blocked[k]) continue;
                seen[k] = 1;
                open.push_back(int(k));
            }
        }
    }
}

void check_prompts(const ScenePlan& plan, ContentErrors& errors) {
    Survey s(plan);
    // The controls overlay: what the stations hide when a task begins.
    std::set<int> controls;
    for (const PlanNode& n : plan.nodes)
        for (const PlanComponent& c : n.components)
            for (const PlanValue& v : c.values)
                if (v.field && (v.field->name == "controls" || v.field->name == "Controls"))
                    for (const PlanRef& r : v.refs)
                        if (r.node >= 0) controls.insert(r.node);

    // A station's prompt: what a field of its own component that names the
    // interaction refers to (InteractButton, interaction_button, ...).
    std::vector<std::pair<int, int>> prompts;  // prompt, station
    for (std::size_t st = 0; st < plan.nodes.size(); ++st) {
        if (!s.station[st]) continue;
        for (const PlanComponent& c : plan.nodes[st].components)
            for (const PlanValue& v : c.values) {
                std::string name = v.field ? v.field->name : std::string();
                for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
                if (name.find("interact") == std::string::npos) continue;
                for (const PlanRef& r : v.refs)
                    if (r.node >= 0 && plan::component(plan.nodes[std::size_t(r.node)], "Button"))
                        prompts.emplace_back(r.node, int(st));
            }
    }
    for (auto [p, station] : prompts) {
        const int root = plan::root_of(plan, p);
        bool covered = false;
        for (int c : controls)
            covered = covered || (plan::root_of(plan, c) == root && plan::is_under(plan, p, c));
        // Under the station, or in its own group (a parent below the
        // chapter's root that holds no other station): gone with its task.
        const int group = plan.nodes[std::size_t(station)].parent;
        bool own_group = group >= 0 && group != root;
        for (std::size_t i = std::size_t(group) + 1; own_group && i < plan.nodes.size(); ++i)
            own_group = !(s.station[i] && int(i) != station && plan::is_under(plan, int(i), group));
        covered = covered || plan::is_under(plan, p, station) ||
                  (own_group && plan::is_under(plan, p, group));
        if (covered) continue;
        errors.push_back({plan.file, s.path(p), "Button", "",
                          "the prompt starts the task of " + s.path(station) +
                              " but lies neither under the controls overlay nor with its station: "
                              "it stays on screen while the task runs"});
    }
}

void check_objectives(const ScenePlan& plan, ContentErrors& errors) {
    // The objective panels: what each chapter's Ui_Manager hides under its
    // screens and shows again after them.
    std::vector<int> panels;
    for (const PlanNode& n : plan.nodes)
        if (const PlanComponent* ui = plan::component(n, "Ui_Manager"))
            if (const PlanValue* tasks = plan::value(*ui, "Tasks"))
                for (const PlanRef& r : tasks->refs)
                    if (r.node >= 0) panels.push_back(r.node);
    for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
        const PlanNode& n = plan.nodes[i];
        if (n.name.rfind(kObjectivePrefix, 0) != 0 || !plan::component(n, "Image")) continue;
        const int root = plan::root_of(plan, int(i));
        bool in_chapter = false, inside = false;
        for (int p : panels) {
            if (plan::root_of(plan, p) != root) continue;
            in_chapter = true;
            inside = inside || plan::is_under(plan, int(i), p);
        }
        if (in_chapter && !inside)
            errors.push_back(
                {plan.file, plan::path_of(plan, int(i)), "", "",
                 "an objective entry outside its chapter's objective panel (Ui_Manager.Tasks): "
                 "the task-complete screen and the pause menu leave it on screen"});
    }
}

void check_markers(const ScenePlan& plan, ContentErrors& errors) {
    Survey s(plan);
    const std::vector<Survey::Drawn> shapes = s.drawn(false);
    for (std::size_t st = 0; st < plan.nodes.size(); ++st) {
        if (!s.station[st]) continue;
        const int root = plan::root_of(plan, int(st));
        for (std::size_t m = st + 1; m < plan.nodes.size() && plan::is_under(plan, int(m), int(st));
             ++m) {
            const PlanNode& n = plan.nodes[m];
            const bool ring = n.name == "Marker", beacon = n.name == "Beacon";
            if ((!ring && !beacon) || n.parent != int(st)) continue;
            std::vector<Box> boxes;
            plan::model_boxes(n, s.world[m], boxes);
            if (boxes.empty()) continue;
            Box own = boxes.front();
            for (const Box& b : boxes)
                own.min = glm::min(own.min, b.min), own.max = glm::max(own.max, b.max);
            const vec3 centre = (own.min + own.max) * 0.5f;
            for (const Survey::Drawn& o : shapes) {
                if (!o.box.contains_xz(centre) || !s.present_with(o.node, root)) continue;
                // The ring is hidden by anything over it; the beacon, which
                // floats at a child's head, by what stands up to just below it.
                const bool hides =
                    ring ? o.box.max.y > own.max.y + 0.005f && o.box.min.y < own.max.y + kHeadroom
                         : o.box.max.y > own.min.y - kBeaconClear && o.box.max.y < own.max.y &&
                               o.box.max.x - o.box.min.x < kHeadSize &&
                               o.box.max.z - o.box.min.z < kHeadSize;
                if (!hides) continue;
                errors.push_back({plan.file, s.path(int(m)), "", "",
                                  std::string(ring ? "the station's ring lies under "
                                                   : "the station's beacon sits on ") +
                                      s.path(o.node) + " at " + at(centre) +
                                      (ring ? ": raise it or move the station"
                                            : ": move the station clear of it")});
                break;
            }
        }
    }
}

}  // namespace zd::app
