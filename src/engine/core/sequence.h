#pragma once
// Timed sequences: C++20 coroutines owned by one component.
//
//   Sequence Cure() {
//       fade_in();
//       co_await wait(2.0f);     // seconds of game time
//       co_await next_frame();
//       co_await end_of_frame();
//       co_await wait_until([this] { return arrived; });
//   }
//
// Sequences are started through Component::start_sequence and resumed by the
// World's scheduler; they never run on their own.
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/compat/coroutine.h"
#include "engine/core/time.h"

namespace zd {

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until };

class Sequence {
public:
    struct promise_type {
        const Time* clock = nullptr;  // the world's, set when the scheduler starts it
        WaitKind wait = WaitKind::None;
        double until = 0;          // game time a Seconds wait ends
        std::uint64_t frame = 0;   // frame in which it suspended
        std::function<bool()> predicate;

        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

namespace detail {
// Stamps the suspension on the promise; the scheduler decides when to resume.
inline std::uint64_t current_frame(const Time* t) { return t ? t->frame : 0; }
inline double current_game_time(const Time* t) { return t ? t->game : 0; }
}  // namespace detail

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::Seconds;
        p.until = detail::current_game_time(p.clock) + seconds;
        p.frame = detail::current_frame(p.clock);
    }
    void await_resume() const noexcept {}
};

struct WaitFrame {
    WaitKind kind;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = kind;
        p.frame = detail::current_frame(p.clock);
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Sequence::Handle h) {
        auto& p = h.promise();
        p.wait = WaitKind::Until;
        p.predicate = std::move(predicate);
        p.frame = detail::current_frame(p.clock);
    }
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) { return {seconds}; }
inline WaitFrame next_frame() { return {WaitKind::NextFrame}; }
inline WaitFrame end_of_frame() { return {WaitKind::EndOfFrame}; }
// Checked once a frame, in the sequence phase.
inline WaitUntil wait_until(std::function<bool()> predicate) { return {std::move(predicate)}; }

}  // namespace zd
