// Every subtitle, objective entry and prompt of every chapter, as the scene
// ships them, laid out at the largest text size: each text fits its box and
// each element stays on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/run/session.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/core/keys.h"
#include "game/settings/Subtitle_Size.h"

namespace zd::game {
namespace {

TEST(ChaptersText, EveryLineFitsItsPanelAtExtraLarge) {
    app::Options o;
    o.headless = true;
    o.scene = "Main_Gameplay";
    o.data_dir =
        (std::filesystem::path(::testing::TempDir()) / ("zd_text_" + std::to_string(::getpid())))
            .string();
    app::Session session(o);
    ASSERT_TRUE(session.start()) << session.error();
    World& world = session.world();
    auto sized = world.find_components<Subtitle_Size>(true);
    ASSERT_GT(sized.size(), 20u) << "the shared subtitle, objective and prompt carry it";
    const float screen_w = 1280;
    int texts = 0;
    for (Subtitle_Size* s : sized) {
        s->apply(keys::kTextExtraLarge);
        const Object& element = s->object();
        ScreenRect er = layout_of(element).rect;
        EXPECT_GE(er.x, -0.5f) << element.path();
        EXPECT_LE(er.x + er.w, screen_w + 0.5f) << element.path();
        for (const Text* t : element.get_components_in_children<Text>(true)) {
            if (t->text().empty()) continue;
            ++texts;
            LayoutFrame f = layout_of(t->object());
            float font = float(t->fontSize) * f.scale.y;
            int lines = Subtitle_Size::lines_needed(t->text(), font, f.rect.w);
            EXPECT_LE(float(lines) * font, f.rect.h + 0.5f)
                << t->object().path() << ": \"" << t->text() << "\" in " << lines << " lines";
        }
    }
    EXPECT_GT(texts, 20);
}

}  // namespace
}  // namespace zd::game
