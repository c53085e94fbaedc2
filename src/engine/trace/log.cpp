/*
 * Fans each log line out to stderr, while echo is on, and then to the registered sinks in the
 * order they were added. The level helpers all go through log_line, and the sink list, id counter
 * and echo flag are shared by the whole program.
 */
#include "engine/trace/log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace zd {
namespace {

struct SinkEntry {
    int id;
    LogSink sink;
};

// Built on first use, so a sink can be added during another file's static initialization.
std::vector<SinkEntry>& sinks() {
    static std::vector<SinkEntry> s;
    return s;
}
int next_id = 1;
bool echo = true;

}  // namespace

void log_line(LogLevel level, std::string_view text) {
    if (echo) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    // Copy: a sink may add or remove sinks.
    auto copy = sinks();
    // A sink removed during this loop still gets the current line; one added during it starts with
    // the next.
    for (auto& e : copy) e.sink(level, text);
}

void log_info(std::string_view text) { log_line(LogLevel::Info, text); }
void log_warning(std::string_view text) { log_line(LogLevel::Warning, text); }
void log_error(std::string_view text) { log_line(LogLevel::Error, text); }

int add_log_sink(LogSink sink) {
    sinks().push_back({next_id, std::move(sink)});
    return next_id++;
}

void remove_log_sink(int id) {
    auto& s = sinks();
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (it->id == id) {
            s.erase(it);
            return;
        }
    }
}

void set_log_echo(bool e) { echo = e; }

}  // namespace zd
