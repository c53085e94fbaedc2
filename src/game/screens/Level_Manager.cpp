#include "game/screens/Level_Manager.h"

#include "game/core/prefs.h"

namespace zd::game {

void Level_Manager::describe(ClassBuilder<Level_Manager>& c) {
    c.field("Chapter1", &Level_Manager::Chapter1)
        .field("Chapter2", &Level_Manager::Chapter2)
        .field("Chapter3", &Level_Manager::Chapter3)
        .field("Chapter4", &Level_Manager::Chapter4)
        .field("city", &Level_Manager::city)
        .op("Start_Chap1", &Level_Manager::Start_Chap1)
        .op("Start_Chap2", &Level_Manager::Start_Chap2)
        .op("Start_Chap3", &Level_Manager::Start_Chap3)
        .op("Start_Chap4", &Level_Manager::Start_Chap4);
}

ObjectRef& Level_Manager::root(int n) {
    switch (n) {
        case 1:
            return Chapter1;
        case 2:
            return Chapter2;
        case 3:
            return Chapter3;
        default:
            return Chapter4;
    }
}

void Level_Manager::on_first_active() {
    // Only the stored chapter is switched on; the other roots stay as the
    // scene has them. A value outside 1..4 (a fresh install that skipped the
    // menu) opens nothing rather than guessing.
    const std::int32_t level = read_int(world(), keys::kLevel);
    if (level < 1 || level > 4) return;
    root(level).set_active(true);
    city.set_active(level != 3);
}

void Level_Manager::start_chapter(int n) {
    root(n).set_active(true);
    for (int i = 1; i <= 4; ++i)
        if (i != n) root(i).set_active(false);
    city.set_active(n != 3);
}

void Level_Manager::Start_Chap1() {
    start_chapter(1);
}
void Level_Manager::Start_Chap2() {
    start_chapter(2);
}
void Level_Manager::Start_Chap3() {
    start_chapter(3);
}
void Level_Manager::Start_Chap4() {
    start_chapter(4);
}

}  // namespace zd::game
