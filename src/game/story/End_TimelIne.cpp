/*
 * Plays the breakfast cutscene for one child and later returns to play. BoyTimeLine and
 * GirlTimeLine differ only in what they pass to play_version, which clears play away and starts
 * the player. TimeLineEnd is started separately and undoes this for both versions. The fade on the
 * way in is not switched on here: Eat_Breakfast shows its Fadeimage before it starts a version.
 */
#include "game/story/End_TimelIne.h"

#include "engine/core/world.h"
#include "game/core/prefs.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

void End_TimelIne::describe(ClassBuilder<End_TimelIne>& c) {
    c.field("FadeImage", &End_TimelIne::FadeImage)
        .field("BoyTimeLineObjects", &End_TimelIne::BoyTimeLineObjects)
        .field("GirlTimeLineObjects", &End_TimelIne::GirlTimeLineObjects)
        .field("Boy", &End_TimelIne::Boy)
        .field("Girl", &End_TimelIne::Girl)
        .field("LastCheckpoint", &End_TimelIne::LastCheckpoint)
        .field("PlayerCam", &End_TimelIne::PlayerCam)
        .field("Controls", &End_TimelIne::Controls)
        .field("trails4", &End_TimelIne::trails4)
        .field("task3", &End_TimelIne::task3)
        .field("task4", &End_TimelIne::task4)
        .field("Subtitles", &End_TimelIne::Subtitles)
        .field("End_Object", &End_TimelIne::End_Object)
        .field("iphoneImage", &End_TimelIne::iphoneImage)
        .field("Boytimeline", &End_TimelIne::Boytimeline)
        .field("Girltimeline", &End_TimelIne::Girltimeline)
        .sequence("BoyTimeLine", &End_TimelIne::BoyTimeLine)
        .sequence("GirlTimeLine", &End_TimelIne::GirlTimeLine)
        .sequence("TimeLineEnd", &End_TimelIne::TimeLineEnd);
}

// The chapter may come here straight from a frozen task-complete screen.
void End_TimelIne::on_first_active() {
    world().set_time_scale(1);
}

Sequence End_TimelIne::BoyTimeLine() {
    // Not a coroutine itself, as it has no co_await: it returns the one made by play_version, and
    // the caller runs that directly.
    return play_version(Boy, BoyTimeLineObjects, Boytimeline);
}

Sequence End_TimelIne::GirlTimeLine() {
    return play_version(Girl, GirlTimeLineObjects, Girltimeline);
}

// Parameters by value: they live in the coroutine frame, not in the caller's.
Sequence End_TimelIne::play_version(ObjectRef child, ObjectRef set,
                                    CompRef<CutscenePlayer> player) {
    task3.set_active(false);
    Controls.set_active(false);
    co_await wait(1.8f);
    LastCheckpoint.set_active(false);
    child.set_active(false);
    PlayerCam.set_active(false);
    set.set_active(true);
    // The set is on for 0.5 s before the player starts, which puts the start of play 2.3 s after
    // the sequence began.
    co_await wait(0.5f);
    if (CutscenePlayer* p = player.get()) p->play();
}

Sequence End_TimelIne::TimeLineEnd() {
    FadeImage.set_active(true);
    iphoneImage.set_active(false);
    co_await wait(1.8f);
    task3.set_active(false);
    task4.set_active(true);
    Subtitles.set_active(false);
    trails4.set_active(true);
    // Both sets and both players are closed, so this works without knowing which version ran.
    GirlTimeLineObjects.set_active(false);
    BoyTimeLineObjects.set_active(false);
    if (CutscenePlayer* p = Boytimeline.get()) p->stop();
    if (CutscenePlayer* p = Girltimeline.get()) p->stop();
    PlayerCam.set_active(true);
    Controls.set_active(true);
    const auto player = chosen_player(world());
    if (player == keys::kPlayerGirl)
        Girl.set_active(true);
    else if (player == keys::kPlayerBoy)
        Boy.set_active(true);
    // Hidden at the start of the close and destroyed here, so nothing may rely on iphoneImage
    // afterwards.
    story::destroy(iphoneImage);
    // Play is already back during these 4 s; the task completes 5.8 s after the close began.
    co_await wait(4.0f);
    station::complete_task();
}

}  // namespace zd::game
