#include "app/validate/wiring_checks.h"

#include <cstdio>
#include <map>
#include <set>

#include "app/validate/plan_query.h"
#include "app/validate/story_checks.h"
#include "engine/anim/timeline.h"

namespace zd::app {

namespace {

// The hidden group a station waits in: the highest switched-off object
// between it and its root (itself if only it is off); -1 when it is shown
// from the start of its chapter.
int gate_of(const ScenePlan& plan, int station) {
    int gate = -1;
    for (int a = station; a >= 0 && plan.nodes[std::size_t(a)].parent >= 0; a = plan.nodes[std::size_t(a)].parent)
        if (!plan.nodes[std::size_t(a)].active) gate = a;
    return gate;
}

}  // namespace

void check_wiring(const ScenePlan& plan, ContentErrors& errors) {
    const std::size_t n = plan.nodes.size();
    const std::vector<mat4> world = plan::world_matrices(plan);
    const std::vector<char> station = plan::stations(plan, world);
    std::vector<char> entry(n), ends_chapter(n);
    std::set<int> chapters;  // roots whose manager has an objective panel
    for (std::size_t i = 0; i < n; ++i) {
        const PlanNode& node = plan.nodes[i];
        entry[i] = node.name.rfind(kObjectivePrefix, 0) == 0;
        if (const PlanComponent* ui = plan::component(node, "Ui_Manager")) {
            ends_chapter[i] = 1;
            if (const PlanValue* tasks = plan::value(*ui, "Tasks"))
                for (const PlanRef& r : tasks->refs)
                    if (r.node >= 0) chapters.insert(plan::root_of(plan, r.node));
        }
    }
    // Who names whom: for each node, the nodes whose components name it, and
    // the paths a cutscene switches on (its holder shows them when it plays).
    std::vector<std::vector<int>> named_by(n);
    std::vector<char> plays_cutscene(n);
    std::set<std::string> cutscene_shows;
    for (std::size_t i = 0; i < n; ++i)
        for (const PlanComponent& c : plan.nodes[i].components)
            for (const PlanValue& v : c.values) {
                for (const PlanRef& r : v.refs)
                    if (r.node >= 0 && r.node != int(i)) named_by[std::size_t(r.node)].push_back(int(i));
                for (const auto& a : v.assets)
                    if (auto t = std::dynamic_pointer_cast<Timeline>(a)) {
                        plays_cutscene[i] = 1;
                        for (const ActivationTrack& track : t->activations) cutscene_shows.insert(track.path);
                    }
            }

    std::map<int, int> first_open;  // chapter root -> its station open from the start
    for (std::size_t i = 0; i < n; ++i) {
        if (!station[i] || !chapters.count(plan::root_of(plan, int(i)))) continue;
        const std::string path = plan::path_of(plan, int(i));
        const int gate = gate_of(plan, int(i));
        if (gate < 0) {
            // The chapter's first station may wait open; a second one would
            // be a task open beside it.
            auto [it, first] = first_open.emplace(plan::root_of(plan, int(i)), int(i));
            if (!first)
                errors.push_back({plan.file, path, "", "",
                                  "this station is open when its chapter starts, beside " +
                                      plan::path_of(plan, it->second) +
                                      ": nothing hands over to it, and two tasks are open at once"});
            continue;
        }
        // Stations that show it, and anything else that does (the chapter's opening).
        std::set<int> by_stations;
        bool shown = false;
        for (int who : named_by[std::size_t(gate)]) {
            if (plan::is_under(plan, who, gate)) continue;  // its own parts
            shown = true;
            for (int a = who; a >= 0; a = plan.nodes[std::size_t(a)].parent)
                if (station[std::size_t(a)]) {
                    by_stations.insert(a);
                    break;
                }
        }
        const std::string gate_path = plan::path_of(plan, gate);
        shown = shown || cutscene_shows.count(gate_path) || cutscene_shows.count(path);
        if (!shown)
            errors.push_back({plan.file, path, "", "",
                              "nothing shows this station: no field of another station or of the chapter's opening "
                              "names " + gate_path + ", so the player can never reach it"});
        if (by_stations.size() > 1) {
            std::string names;
            for (int s : by_stations) names += (names.empty() ? "" : " and ") + plan::path_of(plan, s);
            errors.push_back({plan.file, path, "", "",
                              "two stations show this station (" + names + "): whichever finishes first opens it "
                              "while the other task is still open"});
        }
        // The hand-over: the station's components name an objective entry or a
        // chapter's manager, or a helper (a cutscene's end, a manager of the
        // task's steps) that hands over in its stead.
        // Its own entry (the one shown with it, by whoever shows it) is no hand-over.
        std::set<int> own;
        for (int who : named_by[std::size_t(gate)])
            for (const PlanComponent& c : plan.nodes[std::size_t(who)].components)
                for (const PlanValue& v : c.values)
                    for (const PlanRef& r : v.refs)
                        if (r.node >= 0 && entry[std::size_t(r.node)]) own.insert(r.node);
        auto hands_over_itself = [&](std::size_t at) {
            for (const PlanComponent& c : plan.nodes[at].components)
                for (const PlanValue& v : c.values)
                    for (const PlanRef& r : v.refs)
                        if (r.node >= 0 &&
                            ((entry[std::size_t(r.node)] && !own.count(r.node)) ||
                             ends_chapter[std::size_t(r.node)] || plays_cutscene[std::size_t(r.node)]))
                            return true;
            return false;
        };
        bool hands_over = hands_over_itself(i);
        for (const PlanComponent& c : plan.nodes[i].components)
            for (const PlanValue& v : c.values)
                for (const PlanRef& r : v.refs)
                    if (!hands_over && r.node >= 0 && !station[std::size_t(r.node)])
                        hands_over = hands_over_itself(std::size_t(r.node));
        if (!hands_over)
            errors.push_back({plan.file, path, "", "",
                              "this station's task hands over no objective entry (no \"" + std::string(kObjectivePrefix) +
                                  "...\" object named by its fields) and does not end the chapter: the player is "
                                  "left without a next objective"});
    }
}

}  // namespace zd::app
