/*
 * Moves a block of visible sprites along a row with two alternating waves that run as sequences.
 * The first wave hides pieces in order, and on reaching index NextRound it launches the showing
 * wave from the start, which later launches a hiding wave the same way.
 */
#include "game/tasks/Trail.h"

#include "engine/core/object.h"

namespace zd::game {

namespace {
constexpr const char* kHide = "AnimationAlpha";
constexpr const char* kShow = "AnimationColor";
}  // namespace

void Trail::describe(ClassBuilder<Trail>& c) {
    c.field("Pair", &Trail::Pair)
        .field("MainColor", &Trail::MainColor)
        .field("Alpha", &Trail::Alpha)
        .field("Speed", &Trail::Speed)
        .field("NextRound", &Trail::NextRound)
        .sequence(kHide, &Trail::hiding_wave)
        .sequence(kShow, &Trail::showing_wave);
}

void Trail::on_first_active() {
    // Entries already in Pair are dropped in favour of the sprites found under this object.
    Pair.clear();
    for (SpriteRenderer* piece : object().get_components_in_children<SpriteRenderer>())
        Pair.emplace_back(piece);
    start_sequence(AnimationAlpha(Speed), kHide);
}

Sequence Trail::AnimationAlpha(float speed) {
    return wave(speed, Alpha, true);
}
Sequence Trail::AnimationColor(float speed) {
    return wave(speed, MainColor, false);
}

Sequence Trail::wave(float speed, Colour paint, bool hiding) {
    // Indexes, not iterators: Pair may be refilled by the scene while waves run.
    for (std::size_t i = 0; i < Pair.size(); ++i) {
        // With NextRound 8 and Speed 0.5 the other wave starts about 4 seconds behind. The row
        // needs more than NextRound pieces, or no following wave starts.
        if (static_cast<std::int64_t>(i) == NextRound)
            start_sequence(hiding ? AnimationColor(Speed) : AnimationAlpha(Speed),
                           hiding ? kShow : kHide);
        if (SpriteRenderer* piece = Pair[i].get()) piece->color = paint;
        co_await wait(speed);
    }
}

}  // namespace zd::game
