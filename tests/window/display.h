#pragma once
// A private virtual X server for one test, and the processes that run on it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wintest {

// Xvfb on a display number it picks itself (-displayfd), so parallel test
// runs never collide. Stopped when this goes away.
class VirtualDisplay {
  public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return pid_ > 0 && !name_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }  // ":N"

  private:
    pid_t pid_ = -1;
    std::string name_, error_;
};

// A child process with DISPLAY set; stderr goes to a file.
class Process {
  public:
    Process(const std::vector<std::string>& argv, const std::string& display,
            const std::filesystem::path& err_file);
    ~Process();  // terminates it if still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    bool running();
    // Waits up to timeout for the exit; -1 when it did not exit (then it is killed).
    int wait(std::chrono::milliseconds timeout);
    void terminate();  // SIGTERM: SDL turns it into a quit

  private:
    pid_t pid_ = -1;
    int code_ = -1;
};

// Runs a command to its end on the display; its standard output, or empty
// with ok false when it failed.
std::string run_captured(const std::vector<std::string>& argv, const std::string& display,
                         bool& ok);

// The JSON lines written to the event file so far.
std::vector<nlohmann::json> read_events(const std::filesystem::path& file);

// Polls the event file until an event matches, the process ends or time runs out.
bool wait_for_event(const std::filesystem::path& file, Process& proc, std::chrono::seconds timeout,
                    const std::function<bool(const nlohmann::json&)>& match);

// Matchers for the stream's "active" and "scene" events.
std::function<bool(const nlohmann::json&)> became_active(const std::string& path, bool on = true);
std::function<bool(const nlohmann::json&)> scene_loaded(const std::string& name);

// xdotool on a display; true when it ran cleanly (its output in *out).
bool xdotool(const std::string& display, std::vector<std::string> args, std::string* out = nullptr);
// The game's window id on the display, once it is mapped; empty after 10 s.
std::string game_window(const std::string& display);
// A pointer click at (x, y), in the window's pixels.
bool click(const std::string& display, const std::string& window, float x, float y);

std::string fresh_dir(const std::string& stem);
std::string read_text(const std::filesystem::path& file);

}  // namespace wintest
