#pragma once
// A button or dropdown binding: a target object and an operation name (and
// optionally the component class that carries it, and an argument). Invoking
// calls the operation through the class registration.
#include <string>

#include "engine/core/arg.h"
#include "engine/core/handle.h"

namespace zd {

struct Binding {
    ObjectRef target;
    std::string component;  // empty: every component of target that has the operation
    std::string operation;
    Arg arg;

    // Calls the operation; returns how many components ran it. Logs an error
    // naming the binding when nothing could run it.
    int invoke() const;
    // Same, with an argument that replaces arg (a dropdown's new value).
    int invoke_with(const Arg& value) const;
    // Some component it would run registers the operation as press_once.
    bool press_once() const;
};

}  // namespace zd
