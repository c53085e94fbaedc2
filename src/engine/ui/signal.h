#pragma once
// Listeners that code subscribes to a control's events (scenes use bindings).
// Emitting works on a copy, so a listener may add or remove listeners.
#include <functional>
#include <utility>
#include <vector>

namespace zd {

template <class... A>
class UiSignal {
  public:
    using Fn = std::function<void(A...)>;
    int add(Fn fn) {
        fns_.push_back({++next_, std::move(fn)});
        return next_;
    }
    void remove(int id) {
        std::erase_if(fns_, [id](auto& e) { return e.first == id; });
    }
    void emit(A... args) const {
        auto copy = fns_;
        for (auto& e : copy) e.second(args...);
    }
    bool empty() const { return fns_.empty(); }

  private:
    std::vector<std::pair<int, Fn>> fns_;
    int next_ = 0;
};

}  // namespace zd
