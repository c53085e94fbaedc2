/*
 * Closes a cutscene in one timed sequence that fades to dark, clears the set, and brings play back
 * in stages. Skip and the end hook in Cutscene_reference both start it by the name registered in
 * describe.
 */
#include "game/story/EndTimeline.h"

#include "engine/core/object.h"
#include "engine/ui/ui_image.h"
#include "game/story/story_util.h"

namespace zd::game {

void EndTimeline::describe(ClassBuilder<EndTimeline>& c) {
    c.field("CutsceneObjects", &EndTimeline::CutsceneObjects)
        .field("Fading", &EndTimeline::Fading)
        .field("GamePlay", &EndTimeline::GamePlay)
        .field("task1", &EndTimeline::task1)
        .field("Subtitles", &EndTimeline::Subtitles)
        .field("Skip_Button", &EndTimeline::Skip_Button)
        .field("Task1Objects", &EndTimeline::Task1Objects)
        .field("anim", &EndTimeline::anim)
        .op("Skip", &EndTimeline::Skip)
        .sequence("StopCutScene", &EndTimeline::StopCutScene);
}

void EndTimeline::Skip() {
    start_sequence("StopCutScene");
}

Sequence EndTimeline::StopCutScene() {
    // Goes first so that the button cannot be pressed again during the close.
    Skip_Button.set_active(false);
    anim = story::animator_of(Fading);
    story::play_state(anim.try_get(), "Fade In");
    co_await wait(2.0f);
    CutsceneObjects.set_active(false);
    if (Animator* a = anim.try_get()) a->set_bool("FadeOut", true);
    Subtitles.set_active(false);
    co_await wait(1.5f);
    GamePlay.set_active(true);
    task1.set_active(true);
    co_await wait(3.0f);
    // The panel stays active with its image off, so it covers nothing.
    if (Object* f = Fading.get())
        if (auto* image = f->get_component<UiImage>()) image->set_enabled(false);
    // Comes last, 6.5 s after the start (2.0, 1.5 and 3.0), while GamePlay and task1 are already
    // on after 3.5 s.
    Task1Objects.set_active(true);
}

}  // namespace zd::game
