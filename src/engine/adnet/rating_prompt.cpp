/*
 * Keeps the state of a rating dialog and passes each answer to the open hook, the link opener and
 * the listeners.
 */
#include "engine/adnet/rating_prompt.h"

namespace zd {

void RatingPrompt::show(std::string title, std::string message, std::string app_link) {
    title_ = std::move(title);
    message_ = std::move(message);
    link_ = std::move(app_link);
    open_ = true;
    if (open_hook_) open_hook_(true);
}

void RatingPrompt::answer(RateOutcome outcome) {
    if (!open_) return;
    // Closed before any callback runs, so a second answer from inside one is ignored and a
    // listener may show the dialog again.
    open_ = false;
    if (open_hook_) open_hook_(false);
    if (outcome == RateOutcome::Rated && open_link_) open_link_(link_);
    auto copy = listeners_;  // a listener may unsubscribe
    for (auto& e : copy) e.fn(outcome);
}

int RatingPrompt::subscribe(Listener l) {
    listeners_.push_back({next_id_, std::move(l)});
    return next_id_++;
}

void RatingPrompt::unsubscribe(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

}  // namespace zd
