/*
 * Starts one sequence on first activation, which begins the background load and copies its
 * progress to the slider once per frame until the load is done.
 */
#include "game/flow/Loading_Gameplay.h"

#include <algorithm>
#include <string>

#include "engine/scene/scene_manager.h"
#include "engine/trace/log.h"
#include "game/flow/scenes.h"

namespace zd::game {

void Loading_Gameplay::describe(ClassBuilder<Loading_Gameplay>& c) {
    c.field("sliderBar", &Loading_Gameplay::sliderBar)
        .sequence("LoadAsync", &Loading_Gameplay::LoadAsync);
}

void Loading_Gameplay::on_first_active() {
    start_sequence("LoadAsync");
}

Sequence Loading_Gameplay::LoadAsync() {
    SceneManager* scenes = world().service<SceneManager>();
    if (!scenes) {
        log_error("no scene manager to load " + std::string(scenes::kMainGameplay));
        co_return;
    }
    auto load = scenes->load_async(std::string(scenes::kMainGameplay));
    while (!load->done()) {
        // The slider is optional: the load goes on without it. Dividing by 0.9 makes progress 0.45
        // show as 0.5, and the clamp holds anything past 0.9 at 1.
        if (Slider* bar = sliderBar.get())
            bar->set_value(std::clamp(load->progress() / kLoadedProgress, 0.0f, 1.0f));
        co_await next_frame();
    }
}

}  // namespace zd::game
