/*
 * Stamps events with the frame and clock values last given to set_clock, then writes each as a
 * line of JSON, keeps it in memory, or both. Info and error log lines join the stream as "log"
 * events through a sink that lives as long as the object, since it captures this.
 */
#include "engine/trace/trace.h"

#include <cmath>

#include "engine/trace/log.h"

namespace zd {

Trace::Trace() {
    log_sink_ = add_log_sink([this](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning || !enabled()) return;
        emit("log", {{"level", level == LogLevel::Error ? "error" : "info"}, {"text", std::string(text)}});
    });
}

Trace::~Trace() { remove_log_sink(log_sink_); }

void Trace::emit(std::string_view ev, nlohmann::json fields) {
    if (!enabled()) return;
    nlohmann::json line = nlohmann::json::object();
    line["frame"] = frame_;
    // Rounded so that streams of identical runs compare equal as text.
    line["t"] = std::round(t_ * 1e6) / 1e6;
    line["gt"] = std::round(gt_ * 1e6) / 1e6;
    line["ev"] = ev;
    // Copied last, so a field named frame, t, gt or ev replaces the stamp.
    for (auto& [k, v] : fields.items()) line[k] = v;
    if (out_) {
        // Invalid UTF-8 is replaced, where the default handler would throw.
        std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        s.push_back('\n');
        std::fwrite(s.data(), 1, s.size(), out_);
        std::fflush(out_);
    }
    // Moved only after the dump above has read it.
    if (capture_) events_.push_back(std::move(line));
}

std::vector<nlohmann::json> Trace::of_kind(std::string_view ev) const {
    std::vector<nlohmann::json> out;
    for (auto& e : events_)
        if (e["ev"] == ev) out.push_back(e);
    return out;
}

}  // namespace zd
