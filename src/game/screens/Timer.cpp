#include "game/screens/Timer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/screens/Ui_Manager.h"

namespace zd::game {

namespace {

// Truncates toward zero; a scene value out of the int range (or not a number)
// saturates instead of being undefined.
std::int32_t whole_seconds(float t) {
    if (std::isnan(t)) return -1;
    const double w = std::trunc(static_cast<double>(t));
    if (w >= 2147483647.0) return 2147483647;
    if (w <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(w);
}

}  // namespace

void Timer::describe(ClassBuilder<Timer>& c) {
    c.field("Ui_manager", &Timer::Ui_manager)
        .field("islevelfailed", &Timer::islevelfailed)
        .field("timerLabel", &Timer::timerLabel)
        .field("time", &Timer::time)
        .field("minutes", &Timer::minutes)
        .field("seconds", &Timer::seconds)
        .field("time2", &Timer::time2);
}

void Timer::on_first_active() {
    timerLabel = object().get_component<Text>();
}

void Timer::on_frame() {
    if (islevelfailed) return;
    time -= world().time().delta;
    // The label lags one frame behind: it shows what the previous frame left
    // in time2. C++ division and remainder truncate toward zero, as wanted.
    minutes = time2 / 60;
    seconds = time2 % 60;
    if (time2 >= 0) {
        // Truncation keeps time2 at 0 down to just above -1 s, so the level
        // fails only once a whole second has passed below zero.
        time2 = whole_seconds(time);
        char label[32];
        std::snprintf(label, sizeof label, "%d:%02d", static_cast<int>(minutes),
                      static_cast<int>(seconds));
        if (Text* t = timerLabel.get()) t->set_text(label);
        if (time2 >= 0) return;
    }
    islevelfailed = true;
    Ui_Manager::start_on(Ui_manager, "LevelFailed");
}

}  // namespace zd::game
