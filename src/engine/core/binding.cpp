/*
 * Turns a stored target and operation name into a call at the moment of invoking. Without a
 * component name the operation goes to the object as a message; with one, it goes to the single
 * component that get_component returns.
 */
#include "engine/core/binding.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/trace/log.h"

namespace zd {

int Binding::invoke() const { return invoke_with(arg); }

int Binding::invoke_with(const Arg& value) const {
    Object* obj = target.try_get();
    if (!obj) {
        log_error("binding to " + operation + ": the target object is missing");
        return 0;
    }
    int n = 0;
    if (component.empty()) {
        n = obj->send_message(operation, value);
    } else if (Component* c = obj->get_component(component)) {
        if (c->call(operation, value)) n = 1;
    }
    // A named component lacking the operation logs twice: once inside call, then here with the
    // object's path.
    if (n == 0) log_error("binding: " + obj->path() + " has no " + (component.empty() ? "" : component + ".") + operation);
    return n;
}

bool Binding::press_once() const {
    Object* obj = target.try_get();
    if (!obj) return false;
    for (auto& c : obj->components()) {
        if (!c->class_info() || (!component.empty() && !c->class_info()->is_a(component))) continue;
        if (const OperationInfo* op = c->class_info()->operation(operation); op && op->press_once)
            return true;
    }
    return false;
}

}  // namespace zd
