#pragma once
// A component that writes every engine event it receives to one journal, so a
// test can assert the order of events across several objects in one list.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/trace/log.h"

namespace zd::test {

// Lines are "<label>:<event>".
struct Journal {
    std::vector<std::string> lines;

    void add(std::string line) { lines.push_back(std::move(line)); }
    // Returns and forgets what was written so far.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    // Only the lines whose label is one of these (keeps the order).
    std::vector<std::string> of(std::initializer_list<std::string_view> labels) const {
        std::vector<std::string> out;
        for (auto& l : lines)
            for (auto want : labels)
                if (l.starts_with(std::string(want) + ":")) out.push_back(l);
        return out;
    }
    // Leaves out per-frame noise that a test does not look at.
    std::vector<std::string> without(std::initializer_list<std::string_view> events) const {
        std::vector<std::string> out;
        for (auto& l : lines) {
            bool skip = false;
            for (auto e : events)
                if (l.ends_with(":" + std::string(e))) skip = true;
            if (!skip) out.push_back(l);
        }
        return out;
    }
    std::size_t count(std::string_view line) const {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
};

// One journal for the whole test binary: copies made by the engine have no
// other way to find it. Each fixture clears it.
inline Journal& journal() {
    static Journal j;
    return j;
}

class Probe : public Component {
  public:
    Probe() = default;
    explicit Probe(std::string l) : label(std::move(l)) {}

    std::string label = "P";
    // Test-side actions run inside a hook, after the hook is written down.
    std::function<void(Probe&)> at_frame, at_physics, at_first_active, at_after_frame;

    static void describe(ClassBuilder<Probe>& c) { c.field("label", &Probe::label); }

    void note(std::string_view ev) { journal().add(label + ":" + std::string(ev)); }

  protected:
    void on_created() override { note("created"); }
    void on_enabled() override { note("enabled"); }
    void on_disabled() override { note("disabled"); }
    void on_first_active() override {
        note("first_active");
        if (at_first_active) at_first_active(*this);
    }
    void on_frame() override {
        note("frame");
        if (at_frame) at_frame(*this);
    }
    void on_physics_step() override {
        note("physics");
        if (at_physics) at_physics(*this);
    }
    void on_after_frame() override {
        note("after_frame");
        if (at_after_frame) at_after_frame(*this);
    }
    void on_gui() override { note("gui"); }
    void on_destroyed() override { note("destroyed"); }
};

inline void register_probe() {
    static bool done = [] {
        Registry::global().add<Probe>("Probe");
        return true;
    }();
    (void)done;
}

// The label is set before the component is attached: its first events carry it.
inline Probe* add_probe(Object* o, std::string label) {
    return o->add_component<Probe>(std::move(label));
}

// Collects log lines of one level while alive.
class LogCatcher {
  public:
    explicit LogCatcher(LogLevel level) : level_(level) {
        set_log_echo(false);
        id_ = add_log_sink([this](LogLevel l, std::string_view text) {
            if (l == level_) lines.emplace_back(text);
        });
    }
    ~LogCatcher() {
        remove_log_sink(id_);
        set_log_echo(true);
    }
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    std::vector<std::string> lines;

  private:
    LogLevel level_;
    int id_ = 0;
};

}  // namespace zd::test
