#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, and input events
// turned into zd::Input events.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace zd {
class Input;
class Screen;
}  // namespace zd

namespace zd::gfx {

struct WindowEvents {
    bool quit = false;
    bool screenshot = false;      // F12
    bool toggle_overlay = false;  // F3
    bool focus_lost = false, focus_gained = false;
};

class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False (with error()) when no display or no GL 3.3 context can be had.
    bool open(const std::string& title, int width, int height);
    const std::string& error() const { return error_; }

    // Feeds pending events into input, keeps screen's size current.
    WindowEvents poll(Input& input, Screen& screen);
    void present();
    // The back buffer as RGBA rows, top row first.
    std::vector<std::uint8_t> read_pixels(int& width, int& height) const;

    int drawable_width() const { return dw_; }
    int drawable_height() const { return dh_; }

  private:
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    int dw_ = 0, dh_ = 0;
    std::string error_;
};

// A display to open a window on ($DISPLAY or $WAYLAND_DISPLAY set).
bool display_available();

}  // namespace zd::gfx
