/*
 * Starts programs on a private X server and lets a test watch and drive them. Each child goes
 * through spawn: VirtualDisplay uses it for Xvfb, Process for a program that keeps running,
 * run_captured for a command whose output is wanted. The two classes own their child by its pid,
 * and -1 means there is nothing left to signal or reap. A test follows the program through its
 * event file, which wait_for_event reads afresh on each poll, and sends input through xdotool.
 */
#include "window/display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace wintest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The parent's environment with DISPLAY replaced; built before fork so the
// child only has to exec.
std::vector<std::string> env_with_display(const std::string& display) {
    std::vector<std::string> env;
    // The compared lengths include the '=', so a variable such as DISPLAY_X stays. WAYLAND_DISPLAY
    // goes too, or a toolkit that prefers Wayland could open its window on the desktop instead.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
            env.emplace_back(*e);
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

// The result points into strings, which must outlive it and stay unchanged until exec. The closing
// null is how exec finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Forks and execs argv; the child's stdout goes to out_fd (or /dev/null when
// -1) and stderr to err_path (or /dev/null). extra_fd stays open in the child.
pid_t spawn(std::vector<std::string> argv, const std::string& display, int out_fd,
            const std::string& err_path, int extra_fd = -1) {
    std::vector<std::string> env =
        display.empty() ? std::vector<std::string>{} : env_with_display(display);
    bool keep_env = display.empty();
    std::vector<char*> av = pointers(argv);
    std::vector<char*> ev = pointers(env);
    int err_fd = open(err_path.empty() ? "/dev/null" : err_path.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_t pid = fork();
    if (pid == 0) {
        // dup2 copies do not inherit close-on-exec, so 0, 1 and 2 survive the exec while the
        // descriptors they came from close.
        dup2(null_fd, 0);
        dup2(out_fd >= 0 ? out_fd : null_fd, 1);
        dup2(err_fd >= 0 ? err_fd : null_fd, 2);
        // Clears close-on-exec in this child only; the parent's copy keeps the flag.
        if (extra_fd >= 0) fcntl(extra_fd, F_SETFD, 0);
        if (keep_env)
            execvp(av[0], av.data());
        else
            execvpe(av[0], av.data(), ev.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent. A program that
        // cannot be run therefore shows up as exit code 127, not as a failed spawn.
        _exit(127);
    }
    if (err_fd >= 0) close(err_fd);
    if (null_fd >= 0) close(null_fd);
    return pid;
}

// Expects the status of a child that has ended. A signal maps as in a shell: SIGTERM, 15, gives
// 143.
int exit_code(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "no pipe";
        return;
    }
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The pipe's write end keeps its number across fork and exec, so it can be named on the
    // command line.
    pid_ = spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"},
        "", -1, "", fds[1]);
    // With the parent's copy closed, Xvfb holds the write end, and its death ends the pipe instead
    // of leaving the reader waiting.
    close(fds[1]);
    if (pid_ <= 0) {
        error_ = "cannot start Xvfb";
        close(fds[0]);
        return;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child is reaped here, so the destructor must not signal a pid the system may
                // have given to another process.
                pid_ = -1;
                error_ = "Xvfb exited at start (code " + std::to_string(exit_code(status)) + ")";
                break;
            }
            continue;
        }
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        // The number may arrive in pieces; the newline marks it complete.
        number.append(buf, static_cast<std::size_t>(n));
        if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        if (error_.empty()) error_ = "Xvfb did not report a display (is it installed?)";
        return;
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Allows 50 polls of 100 ms, about 5 s, for a clean stop before SIGKILL.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(100ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
}

Process::Process(const std::vector<std::string>& argv, const std::string& display,
                 const fs::path& err_file) {
    pid_ = spawn(argv, display, -1, err_file.string());
}

Process::~Process() {
    if (running()) {
        terminate();
        if (wait(5s) < 0) return;
    }
}

// Also reaps: the first call after the exit stores the code and clears pid_, so started() is false
// from then on too.
bool Process::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        code_ = exit_code(status);
        pid_ = -1;
        return false;
    }
    return true;
}

// Polls through running(), which fills code_. A child still alive at the deadline is killed and
// reaped here, so no process is left behind on either path. A process that never started gives -1
// at once.
int Process::wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(50ms);
    }
    return code_;
}

void Process::terminate() {
    if (pid_ > 0) kill(pid_, SIGTERM);
}

std::string run_captured(const std::vector<std::string>& argv, const std::string& display,
                         bool& ok) {
    ok = false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    pid_t pid = spawn(argv, display, fds[1], "");
    // Must come before the read loop: while this copy is open, read would never see the end of the
    // output.
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    if (pid <= 0) return {};
    int status = 0;
    // Waiting comes after reading, since a child blocked on a full pipe could not exit. Output of
    // a command that exits non-zero is still returned, with ok false.
    waitpid(pid, &status, 0);
    ok = exit_code(status) == 0;
    return out;
}

std::vector<nlohmann::json> read_events(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The last line may still be half written.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

bool wait_for_event(const fs::path& file, Process& proc, std::chrono::seconds timeout,
                    const std::function<bool(const nlohmann::json&)>& match) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Each pass starts at the top of the file, so an event written before the call matches as
        // well.
        for (const auto& e : read_events(file))
            if (match(e)) return true;
        if (!proc.running() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
}

// The default for "on" is the opposite of what is wanted, so an event without that field does not
// match. Captures are copies, so the matcher may outlive its arguments.
std::function<bool(const nlohmann::json&)> became_active(const std::string& path, bool on) {
    return [=](const nlohmann::json& e) {
        return e.value("ev", "") == "active" && e.value("path", "") == path &&
               e.value("on", !on) == on;
    };
}

std::function<bool(const nlohmann::json&)> scene_loaded(const std::string& name) {
    return [=](const nlohmann::json& e) {
        return e.value("ev", "") == "scene" && e.value("name", "") == name;
    };
}

bool xdotool(const std::string& display, std::vector<std::string> args, std::string* out) {
    args.insert(args.begin(), "xdotool");
    bool ok = false;
    std::string text = run_captured(args, display, ok);
    if (out) *out = text;
    return ok;
}

std::string game_window(const std::string& display) {
    for (int i = 0; i < 100; ++i) {
        std::string out;
        // xdotool prints one id per line and the first is taken: "41\n57\n" gives "41".
        if (xdotool(display, {"search", "--onlyvisible", "--name", "Zoo Day"}, &out) && !out.empty())
            return out.substr(0, out.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// The click lands wherever the pointer is, so it is sent only after the move succeeded. Fractions
// are cut: 640.7 becomes 640.
bool click(const std::string& display, const std::string& window, float x, float y) {
    return xdotool(display, {"mousemove", "--window", window, std::to_string(int(x)), std::to_string(int(y))}) &&
           xdotool(display, {"click", "1"});
}

std::string fresh_dir(const std::string& stem) {
    std::string tmpl = (fs::temp_directory_path() / ("zooday-" + stem + "-XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so it needs the string's own buffer. The caller removes
    // the folder; an empty result means it could not be made.
    char* made = mkdtemp(tmpl.data());
    return made ? std::string(made) : std::string();
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace wintest
