// The zoo's animals roam on their own: over a stretch of chapter three each
// one stays inside the pen it was put in (its fences cut the walking mesh
// into one island per pen). The pens and animals are read from the content,
// so a new pen is checked as soon as it is added.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "e2e/run.h"

namespace {

using nlohmann::json;

struct Area {
    double x0, x1, z0, z1;
};

// Each pen's inside, from its Pen size or, for pens written out by hand,
// its floor; keyed by the path of each animal in it.
std::map<std::string, Area> animals_and_their_pens() {
    std::ifstream in(std::string(E2E_SCRIPTS) + "/../../../content/prefabs/zoo/zoo.json");
    json zoo = json::parse(in);
    std::map<std::string, Area> out;
    for (const json& root : zoo["children"]) {
        if (root.value("name", "") != "Enclosures") continue;
        for (const json& pen : root["children"]) {
            const json& at = pen["position"];
            double w = 0, d = 0;
            for (const json& c : pen.value("components", json::array()))
                if (c.value("class", "") == "Pen")
                    w = c["fields"]["size"][0], d = c["fields"]["size"][1];
            for (const json& part : pen.value("children", json::array()))
                if (part.value("name", "") == "Floor") {
                    const json& s = part["components"][0]["fields"]["model"]["parts"][0]["scale"];
                    w = s[0].get<double>() + 0.4, d = s[2].get<double>() + 0.4;
                }
            if (w <= 0) continue;  // the crocodiles' pond and such, without animals that roam
            const double x = at[0], z = at[2];
            for (const json& group : pen.value("children", json::array()))
                if (group.value("name", "") == "Animals")
                    for (const json& a : group["children"])
                        out["/Zoo/Enclosures/" + pen["name"].get<std::string>() + "/Animals/" +
                            a["name"].get<std::string>()] = {x - w / 2, x + w / 2, z - d / 2,
                                                             z + d / 2};
        }
    }
    return out;
}

TEST(ZooPens, EveryAnimalStaysInsideItsOwnPen) {
    const auto pens = animals_and_their_pens();
    ASSERT_GT(pens.size(), 20u);
    std::vector<std::string> args = {"--scene", "Main_Gameplay"};
    for (const auto& [path, area] : pens) args.insert(args.end(), {"--watch", path + "#position"});
    const e2e::Run r = e2e::run_script(
        "store Level 3\nstore Player 1\nwait 1\npress @EndTimeline.Skip\nwait 90\nquit\n", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, int> seen;
    for (const auto& [path, area] : pens)
        for (const json& e : r.where("watch", "path", path)) {
            ++seen[path];
            const double x = e["value"][0], z = e["value"][2];
            if (x > area.x0 && x < area.x1 && z > area.z0 && z < area.z1) continue;
            ADD_FAILURE() << path << " left its pen: at (" << x << ", " << z << ")";
            break;
        }
    // Most of them walked about in that time (the giraffes browsing stand).
    EXPECT_GT(seen.size(), pens.size() * 2 / 3);
}

}  // namespace
