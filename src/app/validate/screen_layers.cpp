#include "app/validate/screen_layers.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "app/validate/plan_query.h"
#include "engine/anim/animator_controller.h"

namespace zd::app {

namespace {

using plan::component;
using plan::path_of;
using plan::plain;
using plan::root_of;
using plan::value;

// The object fields that name a screen: class ("" for any) and field.
struct ScreenField {
    std::string_view cls, field;
};
constexpr ScreenField kScreenFields[] = {
    {"Ui_Manager", "TaskComplete"}, {"Ui_Manager", "PauseMenu"}, {"Ui_Manager", "Exit_Menu"},
    {"Ui_Manager", "levelfailed"},  {"Ui_Manager", "YouWin"},    {"Ui_Manager", "Loading"},
    {"", "MoreTime"},  // the more-time panels of the views and rides
};

// A fade panel: an image whose animator has the bool parameter "FadeOut".
bool is_fade(const PlanNode& n) {
    const PlanComponent* anim = component(n, "Animator");
    if (!component(n, "Image") || !anim) return false;
    const PlanValue* ctrl = value(*anim, "controller");
    if (!ctrl) return false;
    for (const auto& a : ctrl->assets)
        if (auto* c = dynamic_cast<const AnimatorController*>(a.get())) {
            int p = c->find_param("FadeOut");
            if (p >= 0 && c->params[std::size_t(p)].type == ParamType::Bool) return true;
        }
    return false;
}

// Where a node draws: the sortOrder and node of the canvas it sorts with,
// then its own place in the hierarchy (the plan lists nodes depth first,
// which is the drawing order inside one canvas). Nothing outside a canvas.
struct DrawPlace {
    int order = 0, canvas = -1, node = -1;
    auto key() const { return std::tie(order, canvas, node); }
};

std::optional<DrawPlace> draw_place(const ScenePlan& plan, int i) {
    const PlanComponent* sorting = nullptr;
    int at = -1;
    for (int n = i; n >= 0; n = plan.nodes[std::size_t(n)].parent) {
        const PlanComponent* c = component(plan.nodes[std::size_t(n)], "Canvas");
        if (!c) continue;
        sorting = c;
        at = n;
        if (plain(*c, "overrideSorting", false)) break;
    }
    if (!sorting) return std::nullopt;
    return DrawPlace{plain(*sorting, "sortOrder", 0), at, i};
}

}  // namespace

void check_screen_layers(const ScenePlan& plan, ContentErrors& errors) {
    std::set<int> screens;
    std::vector<int> fades;
    for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
        const PlanNode& n = plan.nodes[i];
        if (is_fade(n)) fades.push_back(int(i));
        for (const PlanComponent& c : n.components)
            for (const ScreenField& sf : kScreenFields) {
                if (!c.cls || (!sf.cls.empty() && !c.cls->is_a(sf.cls))) continue;
                if (const PlanValue* v = value(c, sf.field))
                    for (const PlanRef& r : v->refs)
                        if (r.node >= 0) screens.insert(r.node);
            }
    }
    for (int s : screens) {
        auto at = draw_place(plan, s);
        if (!at) continue;
        for (int f : fades) {
            auto fade = draw_place(plan, f);
            if (!fade || root_of(plan, f) != root_of(plan, s) || !(at->key() < fade->key())) continue;
            errors.push_back({plan.file, path_of(plan, s), "Canvas", "sortOrder",
                              "the screen draws beneath the fade " + path_of(plan, f) + " (sortOrder " +
                                  std::to_string(at->order) + " against " + std::to_string(fade->order) +
                                  "): screens belong to the screens layer, 30 to 39 (content/README.md)"});
            break;
        }
    }
}

}  // namespace zd::app
