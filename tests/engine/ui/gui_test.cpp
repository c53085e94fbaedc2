#include <gtest/gtest.h>

#include "engine/ui/draw_list.h"
#include "ui_fixture.h"

namespace zd::test {
namespace {

// Draws a column of buttons like a debug panel; the first rows overlap.
class Panel : public Component {
  public:
    std::vector<std::string> clicked;
    std::vector<std::string> captions{"Attack1", "Attack2"};

  protected:
    void on_gui() override {
        Gui& gui = *world().service<Gui>();
        for (std::size_t i = 0; i < captions.size(); ++i)
            if (gui.button({10, 10 + 30.0f * float(i), 120, 40}, captions[i]))
                clicked.push_back(captions[i]);
        gui.label({10, 200, 120, 30}, "move w,a,d");
    }
};

TEST_F(UiTest, ImmediateButtonsAnswerClicks) {
    auto* p = world.create_object("Panel")->add_component<Panel>();
    world.set_time_scale(0);
    click({50, 20});
    EXPECT_EQ(p->clicked, std::vector<std::string>{"Attack1"});
    // In the overlap (y 40..50) the button drawn first takes the press.
    click({50, 45});
    EXPECT_EQ(p->clicked, (std::vector<std::string>{"Attack1", "Attack1"}));
    click({50, 65});
    EXPECT_EQ(p->clicked.back(), "Attack2");
    // Down inside, up outside: no click.
    p->clicked.clear();
    down({50, 20});
    up({500, 500});
    EXPECT_TRUE(p->clicked.empty());
    // Down outside, up inside: no click either.
    down({500, 500});
    up({50, 20});
    EXPECT_TRUE(p->clicked.empty());
}

TEST_F(UiTest, ImmediateGuiRecordsWhatItDrawsEachFrame) {
    world.create_object("Panel")->add_component<Panel>();
    frame();
    const auto& cmds = gui->commands();
    // Two buttons (box and caption each) and the label.
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0].kind, UiDrawItem::Rect);
    EXPECT_EQ(cmds[1].text, "Attack1");
    EXPECT_EQ(cmds[4].text, "move w,a,d");
    EXPECT_EQ(cmds[4].rect, (ScreenRect{10, 200, 120, 30}));
    frame();
    EXPECT_EQ(gui->commands().size(), 5u);  // replaced, not piled up
}

TEST_F(UiTest, TheDrawListFollowsTheHierarchyAndLeavesOutHiddenParts) {
    screen->width = 2560;
    screen->height = 1440;
    Object* back = panel("Back", {0, 0, 1280, 720});
    back->get_component<UiImage>()->color = {0, 0, 0, 0.5f};
    Button* play = button("Play", {100, 100, 200, 80});
    auto* caption = world.create_object("Caption", &play->object());
    caption->add_component<UiRect>()->stretch();
    auto* t = caption->add_component<Text>();
    t->set_text("Play");
    t->fontSize = 30;
    panel("Gone", {0, 0, 10, 10})->set_active(false);
    panel("Off", {0, 0, 10, 10})->get_component<UiImage>()->set_enabled(false);
    play->interactable = false;

    auto items = ui::collect_draw_list(world);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].path, "/Canvas/Back");
    EXPECT_EQ(items[0].rect, (ScreenRect{0, 0, 2560, 1440}));
    EXPECT_EQ(items[1].path, "/Canvas/Play");
    EXPECT_EQ(items[1].rect, (ScreenRect{200, 200, 400, 160}));
    EXPECT_LT(items[1].colour.a, 1.0f);  // a locked button looks faded
    EXPECT_EQ(items[2].kind, UiDrawItem::Label);
    EXPECT_EQ(items[2].text, "Play");
    EXPECT_FLOAT_EQ(items[2].font_size, 60);
}

TEST_F(UiTest, APictureKeepingItsProportionsIsCentredInItsRect) {
    struct Case {
        int w, h;  // the sprite
        ScreenRect drawn;
    } cases[] = {
        {200, 100, {100, 150, 400, 200}},  // wider than the rect: the full width
        {100, 200, {225, 100, 150, 300}},  // taller: the full height
        {4, 3, {100, 100, 400, 300}},      // the rect's own proportions
    };
    auto* img = panel("Picture", {100, 100, 400, 300})->get_component<UiImage>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        auto sprite = std::make_shared<SpriteAsset>();
        sprite->width = c.w, sprite->height = c.h;
        img->sprite = sprite;
        img->preserveAspect = true;
        EXPECT_EQ(ui::collect_draw_list(world).at(0).rect, c.drawn);
        img->preserveAspect = false;
        EXPECT_EQ(ui::collect_draw_list(world).at(0).rect, (ScreenRect{100, 100, 400, 300}));
    }
}

}  // namespace
}  // namespace zd::test
