// Chapter roots: which one the stored "Level" opens, switching to the next
// chapter from the win screen, and the character groups.
#include "game/screens/Level_Manager.h"

#include "game/screens/Actors_Manager.h"
#include "game/screens/Alternate_Pause.h"
#include "screens_fixture.h"

namespace zd::test {
namespace {

using game::Level_Manager;
using game::Ui_Manager;

// The scene is made by build() and not by a constructor, because the manager reads the stored
// level when it starts and each test has to store its own first.
class LevelTest : public ScreensTest {
  protected:
    // The gameplay scene: the level manager, the city and four inactive
    // chapter roots, each with its own screens.
    void build(bool city_active = true) {
        city = world.create_object("City");
        city->set_active(city_active);
        for (int i = 0; i < 4; ++i) {
            Object* root = world.create_object("Chapter" + std::to_string(i + 1));
            // The root goes inactive before its screens are made under it, so no chapter's screens
            // run until the manager opens that chapter.
            root->set_active(false);
            chapters[i] = make_screens("Screens", root);
            chapters[i].root = root;
        }
        Object* m = world.create_object("LevelManager");
        // The win screens find the manager by this tag; a later test removes it to cut the link.
        m->set_tag(Level_Manager::kTag);
        levels = m->add_component<Level_Manager>();
        levels->Chapter1 = chapters[0].root;
        levels->Chapter2 = chapters[1].root;
        levels->Chapter3 = chapters[2].root;
        levels->Chapter4 = chapters[3].root;
        levels->city = city;
        frames(1);
    }
    // Joins the numbers of the active roots, so one comparison catches both a missing chapter and
    // an extra one: "" is none, and "13" would be chapters 1 and 3 open together.
    std::string active_chapters() const {
        std::string out;
        for (int i = 0; i < 4; ++i)
            if (chapters[i].root->active_self()) out += std::to_string(i + 1);
        return out;
    }

    Object* city = nullptr;
    Screens chapters[4];
    Level_Manager* levels = nullptr;
};

struct StartCase {
    std::int32_t level;
    bool city_before;
    const char* chapters;
    bool city_after;
};

class LevelAtStart : public LevelTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LevelAtStart, OpensTheStoredChapter) {
    const StartCase& c = GetParam();
    // Has to come before build(), whose first frame opens the chapter.
    store->set_int(keys::kLevel, c.level);
    build(c.city_before);
    EXPECT_EQ(active_chapters(), c.chapters);
    EXPECT_EQ(city->active_self(), c.city_after);
    // Levels outside 1 to 4 open no chapter, and would also index past the four screens.
    if (c.level >= 1 && c.level <= 4) {
        EXPECT_EQ(Ui_Manager::Instance, chapters[c.level - 1].ui)
            << "the opened chapter's screens take the tasks";
    }
}

// For levels 1 to 4 the city starts in the opposite state to the one expected, so the change is
// visible: off for chapter 3, on for the others. For 0, 5 and -1 it has to stay as it was.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelAtStart,
    ::testing::Values(StartCase{1, false, "1", true}, StartCase{2, false, "2", true},
                      StartCase{3, true, "3", false}, StartCase{4, false, "4", true},
                      StartCase{0, true, "", true}, StartCase{0, false, "", false},
                      StartCase{5, false, "", false}, StartCase{-1, true, "", true}),
    [](auto& p) {
        // Test names may not hold a minus sign, so ten is added: -1 becomes "Level9". The suffix
        // keeps the two cases for level 0 apart.
        return "Level" + std::to_string(p.param.level + 10) + (p.param.city_before ? "_city" : "");
    });

// One scene is played through from chapter 1 to 4, so each step starts from the state the previous
// one left.
TEST_F(LevelTest, NextChapterButtonsStoreAndSwapRoots) {
    store->set_int(keys::kLevel, 1);
    build();
    struct Step {
        int from;  // chapter whose win screen is pressed
        const char* op;
        std::int32_t level;
        bool city;
    };
    for (Step st : {Step{1, "Chap1_Next_Button", 2, true}, Step{2, "Chap2_Next_Button", 3, false},
                    Step{3, "Chap3_Next_Button", 4, true}}) {
        Screens& from = chapters[st.from - 1];
        ASSERT_TRUE(from.ui->start_sequence("LevelPassed"));
        // The passed sequence takes about two seconds to show the win screen and stop time; the
        // button then has to start time again.
        seconds(2.1f);
        ASSERT_EQ(scale(), 0);
        ASSERT_TRUE(from.win->active_self());

        ASSERT_TRUE(from.ui->call(st.op));
        EXPECT_EQ(key(keys::kLevel), st.level);
        EXPECT_EQ(scale(), 1);
        EXPECT_EQ(active_chapters(), std::to_string(st.level));
        EXPECT_EQ(city->active_self(), st.city);
        // The screens hold the manager only after the press, which looks it up.
        EXPECT_EQ(from.ui->manager.try_get(), &levels->object());
        EXPECT_TRUE(from.win->active_self()) << "the win screen goes with its root, not by itself";
        EXPECT_FALSE(from.win->active_in_hierarchy());
        EXPECT_EQ(Ui_Manager::Instance, chapters[st.level - 1].ui);
        // Checked through the hierarchy, so the new chapter's root must be active as well as the
        // controls themselves.
        EXPECT_TRUE(chapters[st.level - 1].controls->active_in_hierarchy());
    }
}

TEST_F(LevelTest, LastChapterGoesBackToTheMenu) {
    store->set_int(keys::kLevel, 4);
    // The scene service has to be there for the last button, which loads a scene where the others
    // swap roots.
    auto& scenes = world.add_service<SceneManager>(screens_content());
    build();
    Screens& last = chapters[3];
    ASSERT_TRUE(last.ui->start_sequence("LevelPassed"));
    seconds(2.1f);
    ASSERT_TRUE(last.ui->call("Chap4_Next_Button"));
    EXPECT_EQ(scale(), 1);
    // The load is looked for after a frame, not right after the call.
    frames(1);
    EXPECT_EQ(scenes.current_scene(), "Main_Menu");
    // There is no fifth chapter to store, so the level stays at 4.
    EXPECT_EQ(key(keys::kLevel), 4);
}

TEST_F(LevelTest, NextChapterWithoutALevelManagerOnlyStores) {
    store->set_int(keys::kLevel, 1);
    build();
    // Done after build(), so chapter 1 is already open and only the lookup by tag fails.
    levels->object().set_tag("Untagged");
    ASSERT_TRUE(chapters[0].ui->call("Chap1_Next_Button"));
    EXPECT_EQ(key(keys::kLevel), 2);
    EXPECT_EQ(active_chapters(), "1");
    EXPECT_TRUE(chapters[0].ui->manager.empty());
}

TEST_F(LevelTest, StartChapterOperationsByName) {
    build();
    // The order 3, 1, 4, 2 makes the city go off and come on again, and no call simply opens the
    // next chapter. Each call must also close the chapter opened before it.
    for (auto [op, chapters_on, city_on] :
         std::initializer_list<std::tuple<const char*, const char*, bool>>{
             {"Start_Chap3", "3", false},
             {"Start_Chap1", "1", true},
             {"Start_Chap4", "4", true},
             {"Start_Chap2", "2", true}}) {
        ASSERT_TRUE(levels->call(op));
        EXPECT_EQ(active_chapters(), chapters_on) << op;
        EXPECT_EQ(city->active_self(), city_on) << op;
    }
}

TEST_F(ScreensTest, ActorsShowTheChosenCharactersGroup) {
    struct Case {
        std::int32_t player;
        bool girls, boys;
    };
    // Players 1 and 2 have a group each; 0 and 3 lie just outside and show neither.
    for (Case c : {Case{1, true, false}, Case{2, false, true}, Case{0, false, false},
                   Case{3, false, false}}) {
        store->set_int(keys::kPlayer, c.player);
        Object* girls = world.create_object("Girls");
        Object* boys = world.create_object("Boys");
        // Both groups start hidden, so the chosen one must be switched on and the other can't pass
        // by having been visible.
        girls->set_active(false);
        boys->set_active(false);
        auto* a = world.create_object("Actors")->add_component<game::Actors_Manager>();
        a->Girls = girls;
        a->Boys = boys;
        frames(1);
        EXPECT_EQ(girls->active_self(), c.girls) << c.player;
        EXPECT_EQ(boys->active_self(), c.boys) << c.player;
    }
}

// No frame runs between a call and its check, so Pause and Resume have to switch the overlay at
// once.
TEST_F(ScreensTest, AlternatePauseFollowsPauseAndResume) {
    Object* overlay = world.create_object("Overlay");
    auto* p = world.create_object("Alt")->add_component<game::Alternate_Pause>();
    p->controls = overlay;
    ASSERT_TRUE(p->call("Pause"));
    EXPECT_FALSE(overlay->active_self());
    ASSERT_TRUE(p->call("Resume"));
    EXPECT_TRUE(overlay->active_self());
}

}  // namespace
}  // namespace zd::test
