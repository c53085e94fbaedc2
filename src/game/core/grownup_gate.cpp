/*
 * Sends a step one of three ways: run at once, dropped with an error line, or moved into the gate.
 */
#include "game/core/grownup_gate.h"

#include <string>

#include "engine/trace/log.h"

namespace zd::game {

Grownup_Gate* Grownup_Gate::Instance = nullptr;

void behind_gate(bool gate_on, std::string_view what, std::function<void()> step) {
    if (!gate_on) {
        step();
        return;
    }
    // Tested only with the gate on, so a build without it needs no instance.
    if (!Grownup_Gate::Instance) {
        log_error("parental gate: no gate in this run; " + std::string(what) + " stays closed");
        return;
    }
    Grownup_Gate::Instance->ask(std::move(step));
}

}  // namespace zd::game
