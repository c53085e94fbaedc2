#include "engine/scene/validate.h"

#include <algorithm>
#include <map>

#include "engine/scene/json_position.h"
#include "engine/scene/scene_manager.h"

namespace zd {

namespace fs = std::filesystem;

namespace {

// "scenes/Main_Menu.json" for a file below root.
std::string relative_name(const fs::path& root, const fs::path& file) {
    // Gives forward slashes on every platform, which the prefix tests and fixed offsets below rely
    // on.
    return file.lexically_relative(root).generic_string();
}

// A missing folder yields an empty list, not an error. Names are relative to root, not dir, and
// sorted because directory order is unspecified.
std::vector<std::string> json_files(const fs::path& root, const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") out.push_back(relative_name(root, it->path()));
    std::sort(out.begin(), out.end());
    return out;
}

// The name must end in ".json", as those from json_files do; the 5 is that ending's length.
std::string strip_json(const std::string& name) { return name.substr(0, name.size() - 5); }

// A check names the object it found a fault in by its path in the scene:
// name the file and line that object was written at instead (a prefab's, for
// what a prefab holds), so the fault is found where it can be mended.
void place_in_files(const ScenePlan& plan, ContentErrors& errors, std::size_t from) {
    if (from >= errors.size()) return;
    std::map<std::string, std::size_t> by_path;
    std::vector<std::string> paths(plan.nodes.size());
    for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
        const PlanNode& n = plan.nodes[i];
        paths[i] = (n.parent >= 0 ? paths[std::size_t(n.parent)] : std::string()) + "/" + n.name;
        by_path.emplace(paths[i], i);
    }
    for (std::size_t e = from; e < errors.size(); ++e) {
        ContentError& err = errors[e];
        auto it = by_path.find(err.object);
        if (err.line > 0 || err.file != plan.file || it == by_path.end()) continue;
        const PlanNode& n = plan.nodes[it->second];
        if (!n.doc || !n.at) continue;
        TextPosition pos = position_in_text(n.doc->text, n.doc->value, n.at);
        if (pos.line == 0) continue;
        err.file = n.doc->name;
        err.line = pos.line;
        err.column = pos.column;
    }
}

}  // namespace

ContentErrors validate_content(const fs::path& content_dir, const std::vector<SceneCheck>& checks) {
    ContentErrors errors;
    std::error_code ec;
    if (!fs::is_directory(content_dir, ec)) {
        errors.push_back({content_dir.string(), "", "", "", "the content folder does not exist"});
        return errors;
    }
    ContentStore store(content_dir);
    AssetDatabase assets(store);
    SceneCompiler compiler(store, assets);

    std::vector<std::string> build;
    read_build_list(store, build, errors);
    for (auto& name : build)
        if (!store.exists(SceneCompiler::scene_file_name(name)))
            errors.push_back({"build.json", "", "", "scenes", "scene '" + name + "' is listed but " +
                                                                  SceneCompiler::scene_file_name(name) + " does not exist"});

    for (auto& file : json_files(content_dir, content_dir / "scenes")) {
        std::string name = strip_json(file.substr(7));
        if (name.find('/') != std::string::npos) {
            errors.push_back({file, "", "", "", "scenes live directly in scenes/, not in sub-folders"});
            continue;
        }
        if (ScenePlanPtr plan = compiler.scene(name, errors)) {
            const std::size_t before = errors.size();
            for (const SceneCheck& check : checks) check(*plan, errors);
            place_in_files(*plan, errors, before);
        }
    }
    for (auto& file : json_files(content_dir, content_dir / "prefabs")) compiler.prefab(strip_json(file.substr(8)), errors);

    // Everything else that is JSON is an asset, named by its path.
    for (auto& file : json_files(content_dir, content_dir)) {
        if (file == "build.json" || file.rfind("scenes/", 0) == 0 || file.rfind("prefabs/", 0) == 0) continue;
        std::string err;
        if (assets.load_named({}, strip_json(file), err)) continue;
        if (err.rfind(file + ": ", 0) == 0) err = err.substr(file.size() + 2);
        errors.push_back({file, "", "", "", err});
    }

    // A bad prefab used by three scenes, or placed ten times in one, is one fault.
    return one_per_fault(errors);
}

}  // namespace zd
