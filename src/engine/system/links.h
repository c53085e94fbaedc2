#pragma once
// Opening links in the system, without a shell. Only web links and the two
// store app schemes ("market://", "amzn://") are let through; the link then
// reaches the opener as one argv element, so quotes, semicolons or "$(...)"
// in it are plain characters.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

// Empty when the link may be opened; otherwise why not.
std::string link_refusal(std::string_view url);

// The command that opens an accepted link: {"xdg-open", url} on the desktop,
// {"window.open", url} in the browser (a new tab).
std::vector<std::string> open_link_argv(std::string_view url);

// Starts argv[0] (looked up in PATH) with these arguments, not waiting for it;
// the child is reaped in the background. False with *error on failure.
using SpawnFn = std::function<bool(const std::vector<std::string>& argv, std::string* error)>;
bool spawn_process(const std::vector<std::string>& argv, std::string* error);

}  // namespace zd
