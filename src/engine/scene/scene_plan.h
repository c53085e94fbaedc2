#pragma once
// A scene checked and ready to build: every object in depth-first order
// (parents before children), every component class and field looked up,
// every reference resolved to an object of the plan, every asset loaded.
// Building a plan cannot fail, so the plan is cached and a scene loaded
// again costs only the building. Plans point into the class registration:
// register every class before the first load and never again after.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/arg.h"
#include "engine/core/asset.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/scene/content_store.h"

namespace zd {

// An object of the plan and, for component references, one of its components.
struct PlanRef {
    int node = -1;       // -1: the reference is empty
    int component = -1;  // index into that node's components
};

struct PlanBinding {
    PlanRef target;
    std::string component;
    std::string operation;
    Arg arg;
};

// The value of one field; arrays hold one entry per element.
struct PlanValue {
    const FieldInfo* field = nullptr;
    const nlohmann::json* value = nullptr;  // plain kinds; points into one of the plan's documents
    std::vector<PlanRef> refs;
    std::vector<std::shared_ptr<Asset>> assets;
    std::vector<PlanBinding> bindings;
    std::size_t count = 1;  // elements (1 for a scalar field)
};

struct PlanComponent {
    const ClassInfo* cls = nullptr;
    bool enabled = true;
    std::vector<PlanValue> values;
};

struct PlanNode {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    vec3 position{0};
    quat rotation{1, 0, 0, 0};
    vec3 scale{1};
    int parent = -1;
    std::vector<PlanComponent> components;
    // Where the object was written (a prefab instance: where it was placed),
    // for the line of a fault a check finds in it; points into documents.
    const Document* doc = nullptr;
    const nlohmann::json* at = nullptr;
};

struct ScenePlan {
    std::string name;  // scene name ("Main_Menu") or file for other plans
    std::string file;
    std::vector<PlanNode> nodes;
    std::vector<DocumentPtr> documents;  // keeps PlanValue::value alive
};
using ScenePlanPtr = std::shared_ptr<const ScenePlan>;

}  // namespace zd
