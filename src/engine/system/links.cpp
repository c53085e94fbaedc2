#include "engine/system/links.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace zd {
namespace {

constexpr std::size_t kMaxLinkLength = 8192;
constexpr std::string_view kSchemes[] = {"http", "https", "market", "amzn"};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string link_refusal(std::string_view url) {
    if (url.empty()) return "the link is empty";
    if (url.size() > kMaxLinkLength) return "the link is too long";
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return "the link contains control characters";
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return "the link has no scheme";
    std::string scheme = lower(url.substr(0, colon));
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return "the link has no scheme";
    bool known = false;
    for (std::string_view s : kSchemes) known = known || scheme == s;
    if (!known) return fmt::format("the scheme \"{}\" is not opened", scheme);
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//" || rest.size() == 2 || rest[2] == '/')
        return "the link names no host or store page";
    return {};
}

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
