// The people of the game as the scene ships them, the city's crowds made as
// the ride to the zoo makes them: no two grown-ups around one station look
// the same (every part and colour alike), none of them wears what the
// chosen girl or boy wears, and the friends wear the same clothes in every
// chapter.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/gameplay_session.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/world/FigureLook.h"

namespace zd::test {
namespace {

constexpr float kView = 30;  // what stands this near a station is in its view

std::string hex(const Colour& c) {
    char b[16];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f),
                  int(c.b * 255 + 0.5f));
    return b;
}

// Everything that shows of a figure: the models of its parts and their colours.
std::string signature(const game::FigureLook& f) {
    const game::FigureLook::Look l = f.draw(f.effective_seed());
    auto name = [](const std::vector<std::shared_ptr<ModelAsset>>& v, int i) {
        return i < 0
                   ? std::string("-")
                   : std::to_string(i) + ":" +
                         std::to_string(reinterpret_cast<std::uintptr_t>(v[std::size_t(i)].get()));
    };
    auto col = [](const std::vector<Colour>& v, int i) {
        return i < 0 ? std::string("-") : hex(v[std::size_t(i)]);
    };
    char h[16];
    std::snprintf(h, sizeof h, "%.2f", l.height);
    return name(f.heads, l.head) + " " + name(f.bodies, l.body) + " " + col(f.skins, l.skin) + " " +
           col(f.hairColours, l.hair) + " " + col(f.tops, l.top) + " " + col(f.trims, l.trim) +
           " " + col(f.bottoms, l.bottom) + " " + col(f.shoes, l.shoes) + " " + h;
}

const MaterialAsset* clothes_of(const Object* child) {
    const Object* clothes = child ? child->find_child("Rig") : nullptr;
    clothes = clothes ? clothes->find_child("Clothes") : nullptr;
    auto* r = clothes ? clothes->get_component<MeshRenderer>() : nullptr;
    return r && !r->materials.empty() ? r->materials[0].get() : nullptr;
}

// Colours a child could tell apart at a glance.
bool alike(const Colour& a, const Colour& b) {
    return glm::distance(vec3(a.r, a.g, a.b), vec3(b.r, b.g, b.b)) < 0.15f;
}

const Colour kGirlOutfit{1.0f, 0xd2 / 255.0f, 0x3f / 255.0f, 1},
    kBoyOutfit{0x44 / 255.0f, 0xc2 / 255.0f, 0x6b / 255.0f, 1};

class Figures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        session_ = open_gameplay("figures", 2).release();
        ASSERT_TRUE(session_);
        // Into the ride, when the city's crowds have been made.
        for (int i = 0; i < 60 * 10; ++i) play_frame(*session_);
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    World& world() { return session_->world(); }
    static app::Session* session_;
};

app::Session* Figures::session_ = nullptr;

TEST_F(Figures, NoTwoAroundAStationLookAlikeAndNoneDressedAsTheChosenChild) {
    auto figures = world().find_components<game::FigureLook>(true);
    ASSERT_GT(figures.size(), 20u) << "the crowds, the walkers, the keepers and sellers";
    // The chosen children's outfits on the ride, and as the wardrobe hands them out.
    std::vector<Colour> outfits{kGirlOutfit, kBoyOutfit};
    for (const char* m : {"/Chapter2/Walk/Girl", "/Chapter2/Walk/Boy"})
        if (const MaterialAsset* c = clothes_of(world().find(m))) outfits.push_back(c->colour);
    for (auto* f : figures) {
        const game::FigureLook::Look l = f->draw(f->effective_seed());
        ASSERT_GE(l.top, 0) << f->object().path();
        for (const Colour& o : outfits)
            EXPECT_FALSE(alike(f->tops[std::size_t(l.top)], o))
                << f->object().path() << " wears the chosen child's colour " << hex(o);
    }
    std::vector<Object*> stations;
    world().for_each_object([&](Object& o) {
        if (o.path().find("/Stations/") == std::string::npos) return;
        for (Collider* c : o.get_components<Collider>())
            if (c->isTrigger) {
                stations.push_back(&o);
                return;
            }
    });
    ASSERT_GT(stations.size(), 10u);
    int compared = 0;
    for (Object* st : stations) {
        std::map<std::string, std::string> seen;  // signature -> figure
        for (auto* f : figures) {
            if (glm::distance(f->object().position(), st->position()) > kView) continue;
            auto [it, fresh] = seen.emplace(signature(*f), f->object().path());
            ++compared;
            EXPECT_TRUE(fresh) << f->object().path() << " looks exactly like " << it->second
                               << " by " << st->path();
        }
    }
    EXPECT_GT(compared, 10);
}

TEST_F(Figures, TheFriendsWearTheSameClothesInEveryChapter) {
    struct Friend {
        std::vector<const char*> paths;
    };
    for (const Friend& f :
         {Friend{{"/Chapter2/Walk/Friend_Leo", "/Chapter2/Friends_Cutscene/Friend_Leo",
                  "/Chapter3/Actors/Friend_Boy"}},
          Friend{{"/Chapter2/Walk/Friend_Mia", "/Chapter2/Friends_Cutscene/Friend_Mia",
                  "/Chapter3/Actors/Friend_Girl"}}}) {
        std::set<std::string> colours;
        for (const char* p : f.paths) {
            const MaterialAsset* m = clothes_of(world().find(p));
            ASSERT_TRUE(m) << p;
            colours.insert(hex(m->colour));
            EXPECT_FALSE(alike(m->colour, kGirlOutfit)) << p << " dressed as the chosen girl";
            EXPECT_FALSE(alike(m->colour, kBoyOutfit)) << p << " dressed as the chosen boy";
        }
        EXPECT_EQ(colours.size(), 1u) << f.paths[0];
    }
}

}  // namespace
}  // namespace zd::test
