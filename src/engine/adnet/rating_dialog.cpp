/*
 * Builds the rating dialog's object tree once and ties it to a RatingPrompt in both directions. A
 * button press calls answer on the prompt, and the prompt's open hook shows or hides the modal. No
 * button hides anything itself, so the prompt alone decides what is on screen. The lambdas keep a
 * plain pointer to the prompt, which must outlive the buttons.
 */
#include "engine/adnet/rating_dialog.h"

#include <memory>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace zd {

namespace {

// Far above the scenes' canvases: nothing under the dialog takes a press.
constexpr int kSortOrder = 1000;

}  // namespace

// Call it before the prompt is shown: the modal starts hidden and is_open() is not consulted here,
// so a prompt that is already open stays unseen until its hook next runs.
Object* build_rating_dialog(World& world, RatingPrompt& prompt) {
    // Built whole before it comes to life, so that the hidden modal starts hidden.
    Object* root = world.create_unborn("RatingDialog");
    world.mark_persistent(root);
    root->add_component<Canvas>()->sortOrder = kSortOrder;

    Object* modal = world.create_object("Modal", root);
    modal->set_active(false);
    modal->add_component<UiRect>()->stretch();
    auto* shade = modal->add_component<UiImage>();
    shade->color = {0.05f, 0.1f, 0.2f, 0.55f};

    Object* panel = world.create_object("Panel", modal);
    place(*panel, {0, 0}, {700, 400});
    panel->add_component<UiImage>()->sprite =
        rounded_sprite("rating/panel", {1.0f, 0.97f, 0.88f, 1}, 0.12f, {700, 400});

    Object* title = world.create_object("Title", panel);
    place(*title, {0, -140}, {640, 60});
    // Blank for now; the open hook fills in the title and message each time the dialog opens.
    CompRef<Text> title_text = add_label(*title, "", 42, {0.2f, 0.3f, 0.55f, 1});
    Object* message = world.create_object("Message", panel);
    place(*message, {0, -60}, {620, 90});
    CompRef<Text> message_text = add_label(*message, "", 28, {0.25f, 0.25f, 0.3f, 1});

    Button* rate =
        add_button(world, *panel, "RateNow", {-130, 110}, {240, 90},
                   rounded_sprite("rating/rate", {0.2f, 0.72f, 0.35f, 1}, 0.45f, {240, 90}),
                   RatingPrompt::kRateLabel);
    Button* later =
        add_button(world, *panel, "Later", {130, 110}, {240, 90},
                   rounded_sprite("rating/later", {1.0f, 0.6f, 0.15f, 1}, 0.45f, {240, 90}),
                   RatingPrompt::kLaterLabel);
    // The decline button has no label; a cross in the corner says what it does.
    Button* decline =
        add_button(world, *panel, "Decline", {310, -160}, {64, 64},
                   rounded_sprite("rating/decline", {0.6f, 0.6f, 0.65f, 1}, 0.5f, {64, 64}),
                   RatingPrompt::kDeclineLabel);
    auto cross = icon_sprite("rating/cross", SpriteIcon::Cross, {1, 1, 1, 1});
    Object* icon = world.create_object("Icon", &decline->object());
    // Inset by 12 on each side, which leaves the cross 40 x 40 inside the 64 x 64 button.
    icon->add_component<UiRect>()->stretch({12, 12}, {-12, -12});
    icon->add_component<UiImage>()->sprite = cross;

    RatingPrompt* p = &prompt;
    rate->clicked.add([p] { p->answer(RateOutcome::Rated); });
    later->clicked.add([p] { p->answer(RateOutcome::Remind); });
    decline->clicked.add([p] { p->answer(RateOutcome::Declined); });

    // The prompt keeps the hook and may outlast the dialog, so the hook holds handles and checks
    // them on each call.
    ObjectRef modal_ref = modal;
    prompt.set_open_hook([p, modal_ref, title_text, message_text](bool open) {
        if (open) {
            // Both texts are set before the modal is switched on, so it never appears with the
            // words of an earlier prompt. Closing leaves them as they are.
            if (Text* t = title_text.try_get()) t->set_text(p->title());
            if (Text* t = message_text.try_get()) t->set_text(p->message());
        }
        if (Object* m = modal_ref.try_get()) m->set_active(open);
    });
    world.bring_to_life(root);
    return root;
}

}  // namespace zd
