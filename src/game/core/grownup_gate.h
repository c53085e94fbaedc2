#pragma once
// What leaves the game (a link, a purchase) can wait for a grown-up first: a
// gate asks its question and runs the step only after the right answer. The
// build decides whether it is on; the gate itself lives in game/settings.
#include <functional>
#include <string_view>

#include "engine/core/world.h"

namespace zd::game {

class Grownup_Gate {
  public:
    virtual ~Grownup_Gate() = default;
    // Shows a new question. `passed` runs once after the right answer, and
    // never after a cancel or the last wrong answer. A second ask while one
    // is open replaces the first, which then never runs.
    virtual void ask(std::function<void()> passed) = 0;
    virtual bool is_open() const = 0;

    // The gate of this run; empty until one is built.
    static Grownup_Gate* Instance;
};

// Runs `step` at once when gate_on is false; otherwise behind the gate. With
// the gate on but no gate built, the step does not run (and a line says why):
// nothing leaves the game unchecked.
void behind_gate(bool gate_on, std::string_view what, std::function<void()> step);

}  // namespace zd::game
