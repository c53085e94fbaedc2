/*
 * Opens an SDL window with a GL context and turns SDL's events into calls on the game's input.
 * open() has to succeed before poll(), present() or read_pixels() is used. Each poll() first
 * measures the window, then drains the event queue with that scale and writes the size to the
 * screen, so pointer positions and drawing share one space of drawable pixels. What concerns the
 * program more than the game, such as quitting or focus, comes back in WindowEvents.
 */
#include "engine/window/window.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/trace/log.h"
#include "engine/window/frame_read.h"
#include "engine/window/gl.h"
#include "engine/window/shader.h"

namespace zd::gfx {
namespace {

// Empty for a key the game has no name for, which poll() then drops. Letters come out in upper
// case: SDLK_c gives 'A' + 2, 'C'. Keypad digits share the names of the number row; keypad 0 is
// tested apart because SDL numbers it after 9.
std::string key_name(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('A' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return std::string(1, static_cast<char>('1' + (k - SDLK_KP_1)));
    if (k == SDLK_KP_0) return "0";
    if (k >= SDLK_F1 && k <= SDLK_F12) return "F" + std::to_string(1 + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE:
            return "Space";
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "Return";
        case SDLK_LEFT:
            return "Left";
        case SDLK_RIGHT:
            return "Right";
        case SDLK_UP:
            return "Up";
        case SDLK_DOWN:
            return "Down";
        case SDLK_TAB:
            return "Tab";
        case SDLK_BACKSPACE:
            return "Backspace";
        case SDLK_LALT:
        case SDLK_RALT:
            return "Alt";
        default:
            return {};
    }
}

}  // namespace

bool display_available() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}

Window::~Window() {
    // The context goes before the window it draws to. The handles are not cleared, so the last
    // test still sees that there was a window.
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || gl_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::open(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // These have to be set before the window and context are created; later changes do not reach
    // existing ones.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Otherwise SDL would also send each touch as a mouse event, and one finger would press
    // pointer 0 as well as its own.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // 4x multisampling smooths the edges of fences, poles and roofs; a driver
    // without it, or a software one, gets a window with sharper edges.
    for (int samples : {4, 0}) {
        // The sample count belongs to the window's pixel format, so the second try needs a new
        // window, not just a new context. Each way the first try can fail leaves both handles null
        // for it.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window_ = SDL_CreateWindow(
            title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            error_ = std::string("cannot open a window: ") + SDL_GetError();
            continue;
        }
        gl_ = SDL_GL_CreateContext(window_);
        // The renderer can be asked only now, as creating the context also makes it current.
        if (gl_ && samples > 0 && software_rasteriser()) {
            // A CPU drawing the picture pays for every sample four times over
            // and again for resolving them each frame: there the frame rate
            // matters more than smooth edges.
            log_info("window: a software renderer, no multisampling");
            SDL_GL_DeleteContext(gl_);
            gl_ = nullptr;
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            continue;
        }
        if (gl_) break;
        error_ = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!window_ || !gl_) return false;
    // Drops the message a failed first try left behind.
    error_.clear();
    SDL_GL_MakeCurrent(window_, gl_);
    // Asks for present() to wait for the display's refresh.
    SDL_GL_SetSwapInterval(1);
    SDL_GL_GetDrawableSize(window_, &dw_, &dh_);

    return true;
}

WindowEvents Window::poll(Input& input, Screen& screen) {
    WindowEvents out;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw_, &dh_);
    // Mouse events come in window units, which on a high-DPI display are larger than pixels: with
    // a window 800 wide and a drawable of 1600, sx is 2 and a click at x = 100 lands on 200. The
    // max() keeps a zero size from dividing.
    float sx = static_cast<float>(dw_) / static_cast<float>(std::max(ww, 1));
    float sy = static_cast<float>(dh_) / static_cast<float>(std::max(wh, 1));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.quit = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // A held key thus gives a single key_down; repeated characters still arrive
                // through SDL_TEXTINPUT.
                if (e.key.repeat) break;
                std::string name = key_name(e.key.keysym.sym);
                if (name.empty()) break;
                if (e.type == SDL_KEYDOWN) {
                    // F12 and F3 raise their flag and still go on to input like other keys.
                    if (name == "F12") out.screenshot = true;
                    if (name == "F3") out.toggle_overlay = true;
                    input.key_down(name);
                } else {
                    input.key_up(name);
                }
                break;
            }
            case SDL_TEXTINPUT:
                input.type_text(e.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    input.pointer_down(0, {static_cast<float>(e.button.x) * sx,
                                           static_cast<float>(e.button.y) * sy});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    input.pointer_up(0, {static_cast<float>(e.button.x) * sx,
                                         static_cast<float>(e.button.y) * sy});
                break;
            case SDL_MOUSEMOTION:
                input.pointer_move(
                    0, {static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Pointer 0 is the mouse, so fingers start at 1: finger 0 becomes 1 and finger
                // 1005 becomes 6. Two ids a multiple of 1000 apart would share a pointer.
                int id = 1 + static_cast<int>(e.tfinger.fingerId % 1000);
                // Finger positions come as fractions of the window, so they are multiplied by the
                // drawable size and need no sx or sy.
                vec2 p{e.tfinger.x * static_cast<float>(dw_),
                       e.tfinger.y * static_cast<float>(dh_)};
                if (e.type == SDL_FINGERDOWN) input.pointer_down(id, p);
                if (e.type == SDL_FINGERUP) input.pointer_up(id, p);
                if (e.type == SDL_FINGERMOTION) input.pointer_move(id, p);
                break;
            }
            case SDL_WINDOWEVENT:
                // Losing and regaining focus between two polls sets both flags, and their order is
                // not kept.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) out.focus_lost = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) out.focus_gained = true;
                break;
            default:
                break;
        }
    }
    screen.width = dw_;
    screen.height = dh_;
    int display = SDL_GetWindowDisplayIndex(window_);
    // 96 DPI counts as scale 1, so 144 gives 1.5. When the display or its DPI cannot be found, the
    // ratio of pixels to window units stands in.
    float ddpi = 96;
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        screen.dpi_scale = ddpi / 96.0f;
    else
        screen.dpi_scale = sx;
    screen.headless = false;
    SDL_DisableScreenSaver();
    return out;
}

void Window::present() {
    SDL_GL_SwapWindow(window_);
}

// Call it after drawing and before present(), since a swap leaves the back buffer's content
// undefined. The size is the one measured by the last poll(), or by open() before the first.
std::vector<std::uint8_t> Window::read_pixels(int& width, int& height) const {
    width = dw_;
    height = dh_;
    return read_frame_rgba(dw_, dh_);
}

}  // namespace zd::gfx
