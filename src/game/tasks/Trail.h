#pragma once
// Animates a row of sprites (the pieces of a guide trail): a hiding wave and
// a showing wave chase each other along the row, one piece every Speed
// seconds, so a block of visible pieces travels towards the next station.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/render/sprite_renderer.h"

namespace zd::game {

class Trail : public Component {
  public:
    std::vector<CompRef<SpriteRenderer>> Pair;
    Colour MainColor{1, 1, 1, 1};
    Colour Alpha{0, 0, 0, 0};
    float Speed = 0.5f;
    std::int32_t NextRound = 8;

    static void describe(ClassBuilder<Trail>& c);

    Sequence AnimationAlpha(float speed);
    Sequence AnimationColor(float speed);

  protected:
    void on_first_active() override;

  private:
    Sequence hiding_wave() { return AnimationAlpha(Speed); }
    Sequence showing_wave() { return AnimationColor(Speed); }
    // One wave: paints piece after piece, and at NextRound starts the other wave.
    Sequence wave(float speed, Colour paint, bool hiding);
};

}  // namespace zd::game
