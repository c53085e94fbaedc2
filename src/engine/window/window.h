#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context on the desktop, the
// page's canvas with WebGL 2 in a browser; input events turned into zd::Input
// events.
#include <cstdint>
#include <functional>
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

    // The browser's: called at once when the page is hidden or shown again
    // (false, true), since a hidden page gets no frames to report it in.
    // Unset, poll() reports it as focus_lost / focus_gained.
    std::function<void(bool foreground)> on_app_state;

    int drawable_width() const { return dw_; }
    int drawable_height() const { return dh_; }

    struct Page;  // the browser's side: its context and the events it handed over

  private:
    void resize();  // the browser's: the canvas's backing store to its size on the page

#if defined(__EMSCRIPTEN__)
    Page* page_ = nullptr;
#else
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
#endif
    int dw_ = 0, dh_ = 0;
    std::string error_;
};

// A display to open a window on ($DISPLAY or $WAYLAND_DISPLAY set).
bool display_available();

}  // namespace zd::gfx
