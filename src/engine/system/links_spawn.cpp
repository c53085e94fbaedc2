// The desktop's opener: xdg-open, started as a child process.
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/system/links.h"

extern char** environ;

namespace zd {

std::vector<std::string> open_link_argv(std::string_view url) {
    return {"xdg-open", std::string(url)};
}

bool spawn_process(const std::vector<std::string>& argv, std::string* error) {
    if (argv.empty()) {
        if (error) *error = "nothing to start";
        return false;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The opener gets no file of ours (the event stream, the store, the
    // display's socket): every descriptor past the standard three closes in it,
    // whether or not its opener asked for close-on-exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error) *error = fmt::format("cannot start {}: {}", argv[0], std::strerror(rc));
        return false;
    }
    // The opener usually hands over to a browser and exits at once; reap it so
    // no zombie is left behind, without ever blocking the main thread.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace zd
