#pragma once
// The rating dialog on screen: a canvas of its own over every scene (it
// survives scene loads), with the title, the message, "Rate Now", "Later"
// and the unlabelled decline button. It shows while the prompt is open and
// each button answers the prompt, so a script presses them by path:
//
//   press /RatingDialog/Modal/Panel/Later
#include "engine/adnet/rating_prompt.h"
#include "engine/core/world.h"

namespace zd {

struct RatingDialogPaths {
    static constexpr const char* kRoot = "/RatingDialog";
    static constexpr const char* kModal = "/RatingDialog/Modal";
    static constexpr const char* kTitle = "/RatingDialog/Modal/Panel/Title";
    static constexpr const char* kMessage = "/RatingDialog/Modal/Panel/Message";
    static constexpr const char* kRateNow = "/RatingDialog/Modal/Panel/RateNow";
    static constexpr const char* kLater = "/RatingDialog/Modal/Panel/Later";
    static constexpr const char* kDecline = "/RatingDialog/Modal/Panel/Decline";
};

// Builds the dialog, hidden, and ties it to the prompt (replacing its open
// hook). Add the UiSystem service first so that the canvas takes pointers.
Object* build_rating_dialog(World& world, RatingPrompt& prompt);

}  // namespace zd
