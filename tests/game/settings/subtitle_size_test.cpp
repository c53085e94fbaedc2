// Subtitles, objective entries and prompts at the grown-ups' text size: they
// grow with it, stay inside the screen, and never hold more lines than fit.
#include "game/settings/Subtitle_Size.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/core/keys.h"
#include "game/settings/register.h"

namespace zd::game {
namespace {

// Checks how the subtitle setting resizes an element: first the line count on its own, then a
// whole bar, then an element whose scale belongs to an animation. The rig builds a bar in a world
// with a settings store. A test writes the size into the store and runs a frame, after which
// Subtitle_Size has changed the bar. Each resizing test ends by going back to normal, which must
// restore the exact starting sizes.
void register_once() {
    static bool done = [] {
        register_game_settings(Registry::global());
        Registry::global().resolve_targets();
        return true;
    }();
    (void)done;
}

TEST(SubtitleSize, LinesNeededBreakBetweenWordsAndInsideLongOnes) {
    struct Case {
        const char* text;
        float width;  // in ems of a 10 px font
        int lines;
    } cases[] = {
        {"", 10, 0},
        {"Hello", 10, 1},
        {"one two three four five six", 100, 1},
        {"one two three four five six", 8, 2},
        {"first\nsecond", 100, 2},
        {"Supercalifragilistic", 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Turns ems into pixels at the 10 px font: a width of 8 becomes 80 px, where the six words
        // take two lines. The 20-letter word has no space to break at, so at 50 px it is split
        // inside.
        EXPECT_EQ(Subtitle_Size::lines_needed(c.text, 10, c.width * 10), c.lines);
    }
    // A real line needs more room at a bigger font, never less.
    const std::string line = "Come and see me when you are ready. I'll be in the living room.";
    // These are the numbers of the rig's line: 1000 - 68 = 932 px wide, with font 34 at normal and
    // 34 * 1.5 = 51 at extra large.
    EXPECT_LE(Subtitle_Size::lines_needed(line, 34, 932),
              Subtitle_Size::lines_needed(line, 51, 932));
}

// A subtitle bar like the shared one: a panel with a speaker label and a line
// that stretches with it.
struct Rig {
    World world;
    SettingsStore* store;
    Object* bar;
    Text* line;
    Subtitle_Size* size;

    Rig() {
        register_once();
        store = &world.add_service<SettingsStore>(world);
        // Created unborn so that the sizes, fonts and maxWidth set below are in place before
        // Subtitle_Size comes to life.
        bar = world.create_unborn("Subtitle");
        auto* r = bar->add_component<UiRect>();
        r->sizeDelta = {1000, 118};
        size = bar->add_component<Subtitle_Size>();
        // Caps the horizontal scale at 1240 / 1000 = 1.24.
        size->maxWidth = 1240;
        Object* speaker = world.create_object("Speaker", bar);
        auto* sr = speaker->add_component<UiRect>();
        sr->sizeDelta = {400, 40};
        speaker->add_component<Text>()->fontSize = 28;
        Object* l = world.create_object("Line", bar);
        auto* lr = l->add_component<UiRect>();
        lr->anchorMin = {0, 0};
        lr->anchorMax = {1, 1};
        // With the anchors at the parent's corners this is a difference from the bar's size: the
        // line is 1000 - 68 = 932 by 118 - 36 = 82.
        lr->sizeDelta = {-68, -36};
        line = l->add_component<Text>();
        line->fontSize = 34;
        world.bring_to_life(bar);
    }
    void frame() { world.frame(1.0f / 60); }
    vec2 size_now() const { return bar->get_component<UiRect>()->sizeDelta; }
    vec3 scale() const { return bar->local_scale(); }
};

TEST(SubtitleSize, GrowsWithTheSettingWithinTheWidthAndTallerWhereTheTextNeedsIt) {
    Rig rig;
    rig.line->set_text("Okay, Mom!");
    rig.frame();
    EXPECT_EQ(rig.scale(), vec3(1));
    EXPECT_EQ(rig.size_now(), vec2(1000, 118));

    // Large is a factor of 1.25. It would make the bar 1250 wide, over the 1240 allowed, so x
    // stops at 1.24 while y takes the full factor.
    rig.store->set_int(keys::kSubtitleSize, keys::kTextLarge);
    rig.frame();
    EXPECT_FLOAT_EQ(rig.scale().y, 1.25f);
    EXPECT_FLOAT_EQ(rig.scale().x, 1.24f) << "no wider than maxWidth";
    EXPECT_EQ(rig.size_now(), vec2(1000, 118)) << "a short line fits as it is";

    // A long line at extra large needs more lines than the bar holds: it grows.
    rig.store->set_int(keys::kSubtitleSize, keys::kTextExtraLarge);
    const std::string longest =
        "Come and see me when you are ready, and bring your hat, your bottle of water and "
        "the little map of the zoo.";
    rig.line->set_text(longest);
    rig.frame();
    EXPECT_FLOAT_EQ(rig.scale().y, 1.5f);
    // The height is in the bar's own units, before its scale. At first the line has 82 * 1.5 = 123
    // px, room for two lines of 51 px. Three need 153 px, which is 102 units, so the bar must grow
    // from 118 to at least 138.
    float box_h = rig.size_now().y - 36;
    float box_w = (1000 - 68) * rig.scale().x;
    int lines = Subtitle_Size::lines_needed(longest, 34 * 1.5f, box_w);
    EXPECT_GE(lines, 3);
    EXPECT_GE(box_h * 1.5f, float(lines) * 34 * 1.5f) << "every line inside the bar";

    // Back to normal: the bar is its old self.
    rig.store->set_int(keys::kSubtitleSize, keys::kTextNormal);
    rig.line->set_text("Okay, Mom!");
    rig.frame();
    // The grown height has to go again too, so the size is worked out from the starting values and
    // not from the last result.
    EXPECT_EQ(rig.scale(), vec3(1));
    EXPECT_EQ(rig.size_now(), vec2(1000, 118));
}

TEST(SubtitleSize, AnElementWhoseScaleIsAnimatedGrowsItsSizeAndFontsInstead) {
    Rig rig;
    rig.store->set_int(keys::kSubtitleSize, keys::kTextExtraLarge);
    Object* prompt = rig.world.create_unborn("Prompt");
    prompt->add_component<UiRect>()->sizeDelta = {190, 190};
    Object* l = rig.world.create_object("Label", prompt);
    l->add_component<UiRect>()->stretch();
    Text* label = l->add_component<Text>();
    label->fontSize = 40;
    label->set_text("Go");
    // Leaves the object's scale to whatever animates it. The factor of 1.5 goes into the size and
    // the font instead: 190 becomes 285 and 40 becomes 60.
    prompt->add_component<Subtitle_Size>()->scaleSelf = false;
    rig.world.bring_to_life(prompt);
    prompt->set_local_scale(vec3(1.08f));  // the pulse
    rig.frame();
    // The pulse's scale must come through the frame untouched, or the setting and the animation
    // would overwrite each other.
    EXPECT_EQ(prompt->local_scale(), vec3(1.08f));
    EXPECT_EQ(l->local_scale(), vec3(1));
    EXPECT_EQ(label->fontSize, 60);
    EXPECT_EQ(prompt->get_component<UiRect>()->sizeDelta, vec2(285, 285));
    rig.store->set_int(keys::kSubtitleSize, keys::kTextNormal);
    rig.frame();
    EXPECT_EQ(label->fontSize, 40);
    EXPECT_EQ(prompt->get_component<UiRect>()->sizeDelta, vec2(190, 190));
}

}  // namespace
}  // namespace zd::game
