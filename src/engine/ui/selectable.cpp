#include "engine/ui/selectable.h"

#include "engine/core/registry.h"

namespace zd {

void invoke_bindings(const std::vector<Binding>& bindings, const Arg& value) {
    // A binding may change the control's own list (a reloaded scene): copy first.
    auto copy = bindings;
    for (auto& b : copy) b.invoke_with(arg_empty(b.arg) ? value : b.arg);
}

void Selectable::describe(ClassBuilder<Selectable>& c) {
    c.field("interactable", &Selectable::interactable);
}

}  // namespace zd
