#pragma once
// The game's log: plain lines and error lines. Sinks receive every line; with
// no sink installed lines go to stderr.
#include <functional>
#include <string_view>

namespace zd {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void log_info(std::string_view text);
void log_warning(std::string_view text);  // engine diagnostics; never part of the event stream
void log_error(std::string_view text);
void log_line(LogLevel level, std::string_view text);

// Returns an id for remove_log_sink. Sinks are called in the order added.
int add_log_sink(LogSink sink);
void remove_log_sink(int id);

// When false, log lines are not echoed to stderr (sinks still run).
void set_log_echo(bool echo);

}  // namespace zd
