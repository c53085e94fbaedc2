#pragma once
// The event stream: one JSON object a line with frame, t (real seconds), gt
// (game seconds) and ev. Tests capture it in memory; the runner writes it out.
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

class Trace {
public:
    Trace();
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Where lines go. Pass nullptr to stop writing. The file is not closed by Trace.
    void set_output(std::FILE* out) { out_ = out; }
    // Keep every event in memory (for tests).
    void set_capture(bool on) { capture_ = on; }
    bool enabled() const { return out_ != nullptr || capture_; }

    void set_clock(std::uint64_t frame, double real_seconds, double game_seconds) {
        frame_ = frame;
        t_ = real_seconds;
        gt_ = game_seconds;
    }

    // Adds frame, t, gt and ev to fields and records the event.
    void emit(std::string_view ev, nlohmann::json fields = nlohmann::json::object());

    const std::vector<nlohmann::json>& captured() const { return events_; }
    void clear_captured() { events_.clear(); }
    // Captured events with this ev, in order.
    std::vector<nlohmann::json> of_kind(std::string_view ev) const;

private:
    std::FILE* out_ = nullptr;
    bool capture_ = false;
    std::uint64_t frame_ = 0;
    double t_ = 0, gt_ = 0;
    std::vector<nlohmann::json> events_;
    int log_sink_ = 0;
};

}  // namespace zd
