#pragma once
// The ad network may call back from a thread of its own. Everything of the
// game runs on the main thread, so each callback is handed over first: run
// at once when it already is on the main thread, else at the start of the
// next frame. A component destroyed meanwhile is not called.
#include <functional>
#include <utility>

#include "engine/adnet/ad_network.h"
#include "engine/core/component.h"

namespace zd::game {

// Wraps fn (which uses owner) into a callback that is safe from any thread.
template <class... Args, class F>
std::function<void(Args...)> on_main_thread(Component& owner, adnet::AdNetwork& net, F fn) {
    return [life = owner.life(), net = &net, fn = std::move(fn)](Args... args) {
        if (net->on_main_thread()) {
            if (life->alive) fn(args...);
            return;
        }
        net->run_on_main_thread([life, fn, args...] {
            if (life->alive) fn(args...);
        });
    };
}

}  // namespace zd::game
