/*
 * Keeps a label in step with a slider while enabled, by subscribing to its value changes and
 * unsubscribing when disabled.
 */
#include "game/flow/LoadingPercent.h"

#include <cmath>

namespace zd::game {

void LoadingPercent::describe(ClassBuilder<LoadingPercent>& c) {
    c.field("bar", &LoadingPercent::bar)
        .field("label", &LoadingPercent::label)
        .field("prefix", &LoadingPercent::prefix);
}

void LoadingPercent::on_enabled() {
    Slider* s = bar.get();
    if (!s) return;
    // Kept apart from bar, so that on_disabled unsubscribes from this same slider even if bar has
    // been pointed elsewhere.
    watched_ = s;
    subscription_ = s->value_changed.add([this](float) {
        if (Slider* b = watched_.try_get()) show(b->normalized_value());
    });
    // Without this the label would keep its old text until the slider first changes.
    show(s->normalized_value());
}

void LoadingPercent::on_disabled() {
    if (Slider* s = watched_.try_get(); s && subscription_) s->value_changed.remove(subscription_);
    subscription_ = 0;
    watched_ = nullptr;
}

void LoadingPercent::show(float normalized) {
    if (Text* t = label.get())
        t->set_text(prefix + std::to_string(int(std::lround(normalized * 100))) + "%");
}

}  // namespace zd::game
