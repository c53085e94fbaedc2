// The window in a browser page: a WebGL 2 context on the page's canvas at the
// device's pixel ratio, and the page's touches, mouse, keys, size and
// visibility turned into zd::Input events. The browser hands events over
// between frames; they wait here until the next poll() so that the game sees
// them at a frame's start, as it does on the desktop.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/trace/log.h"
#include "engine/window/frame_read.h"
#include "engine/window/gl.h"
#include "engine/window/window.h"

namespace zd::gfx {

namespace {

constexpr const char* kCanvas = "#canvas";

}  // namespace

// What the page's callbacks gather between two polls.
struct Window::Page {
    Window* window = nullptr;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::vector<Input::Event> events;
    std::set<int> fingers;  // down now
    bool hidden = false, was_hidden = false;
    bool screenshot = false, toggle_overlay = false;
    bool context_lost = false;
    double ratio = 1;  // device pixels per CSS pixel when last measured

    void pointer(Input::Event::Kind kind, int id, double css_x, double css_y) {
        Input::Event e{kind,
                       {},
                       0,
                       id,
                       {static_cast<float>(css_x * ratio), static_cast<float>(css_y * ratio)}};
        events.push_back(std::move(e));
    }
};

namespace {

// The game's key names from the page's physical key codes (so that WASD
// stays where it is on any keyboard layout).
std::string key_name(const char* code) {
    std::string c(code);
    if (c.size() == 4 && c.rfind("Key", 0) == 0) return c.substr(3);
    if (c.size() == 6 && c.rfind("Digit", 0) == 0) return c.substr(5);
    if (c.size() == 7 && c.rfind("Numpad", 0) == 0 && c[6] >= '0' && c[6] <= '9')
        return c.substr(6);
    if (c.size() >= 2 && c.size() <= 3 && c[0] == 'F' &&
        std::isdigit(static_cast<unsigned char>(c[1]))) {
        int n = std::atoi(c.c_str() + 1);
        if (n >= 1 && n <= 12) return c;
    }
    static const std::pair<const char*, const char*> named[] = {
        {"Space", "Space"},         {"Escape", "Escape"},  {"Enter", "Return"},
        {"NumpadEnter", "Return"},  {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},
        {"ArrowUp", "Up"},          {"ArrowDown", "Down"}, {"Tab", "Tab"},
        {"Backspace", "Backspace"}, {"AltLeft", "Alt"},    {"AltRight", "Alt"},
    };
    for (auto& [from, to] : named)
        if (c == from) return to;
    return {};
}

// One typed character: the key's own text when it is a single character.
bool printable(const EmscriptenKeyboardEvent& e) {
    if (e.ctrlKey || e.metaKey) return false;
    std::size_t n = std::strlen(e.key);
    if (n == 0 || n > 4) return false;
    auto lead = static_cast<unsigned char>(e.key[0]);
    std::size_t want = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return n == want && lead >= 0x20;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto& page = *static_cast<Window::Page*>(user);
    std::string name = key_name(e->code);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (printable(*e)) page.events.push_back({Input::Event::Text, e->key});
        if (name.empty() || e->repeat) return !name.empty();
        if (name == "F12") page.screenshot = true;
        if (name == "F3") page.toggle_overlay = true;
        page.events.push_back({Input::Event::KeyDown, name});
    } else if (!name.empty()) {
        page.events.push_back({Input::Event::KeyUp, name});
    }
    // Keys the game knows are its own: no scrolling on Space or the arrows,
    // no focus moving on Tab.
    return !name.empty();
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto& page = *static_cast<Window::Page*>(user);
    double x = static_cast<double>(e->targetX), y = static_cast<double>(e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
        page.pointer(Input::Event::PtrMove, 0, x, y);
    else if (e->button == 0)
        page.pointer(
            type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Input::Event::PtrDown : Input::Event::PtrUp, 0, x,
            y);
    return true;
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& page = *static_cast<Window::Page*>(user);
    Input::Event::Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Input::Event::PtrDown
                              : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Input::Event::PtrMove
                                                                   : Input::Event::PtrUp;
    // Only the fingers this event is about: a finger resting on the screen
    // stays down and does not tap again when another one lifts.
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        int id = 1 + static_cast<int>(t.identifier % 1000);
        // Some browsers list a finger that was already down among a new
        // one's changes: it moved at most, it did not tap again.
        Input::Event::Kind k = kind;
        bool was_down = page.fingers.count(id) > 0;
        if (k == Input::Event::PtrDown && was_down) k = Input::Event::PtrMove;
        if (k == Input::Event::PtrUp && !was_down) continue;
        if (k == Input::Event::PtrDown) page.fingers.insert(id);
        if (k == Input::Event::PtrUp) page.fingers.erase(id);
        page.pointer(k, id, static_cast<double>(t.targetX), static_cast<double>(t.targetY));
    }
    // Handled here: the browser makes no mouse events of them, and neither
    // scrolls nor zooms.
    return true;
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto& page = *static_cast<Window::Page*>(user);
    page.hidden = e->hidden;
    if (page.window->on_app_state && page.hidden != page.was_hidden) {
        page.was_hidden = page.hidden;
        page.window->on_app_state(!page.hidden);
    }
    return false;
}

EM_BOOL on_context_lost(int, const void*, void* user) {
    static_cast<Window::Page*>(user)->context_lost = true;
    log_error("window: the page's WebGL context was lost");
    return true;
}

}  // namespace

bool display_available() {
    return true;  // a page always has its canvas
}

Window::~Window() {
    if (page_ && page_->context) emscripten_webgl_destroy_context(page_->context);
    delete page_;
}

bool Window::open(const std::string&, int, int) {
    page_ = new Page;
    page_->window = this;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = true;
    attrs.stencil = false;
    // At a phone's pixel ratio the pixels are too small for smoothing to
    // show, and every sample costs fill rate a phone lacks.
    attrs.antialias = false;
    attrs.premultipliedAlpha = false;
    attrs.preserveDrawingBuffer = false;
    attrs.enableExtensionsByDefault = true;
    page_->context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (page_->context <= 0) {
        error_ = "no WebGL 2 context on the page's canvas";
        return false;
    }
    emscripten_webgl_make_context_current(page_->context);
    void* page = page_;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, page, true, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, page, true, on_key);
    emscripten_set_mousedown_callback(kCanvas, page, true, on_mouse);
    emscripten_set_mouseup_callback(kCanvas, page, true, on_mouse);
    emscripten_set_mousemove_callback(kCanvas, page, true, on_mouse);
    emscripten_set_touchstart_callback(kCanvas, page, true, on_touch);
    emscripten_set_touchmove_callback(kCanvas, page, true, on_touch);
    emscripten_set_touchend_callback(kCanvas, page, true, on_touch);
    emscripten_set_touchcancel_callback(kCanvas, page, true, on_touch);
    emscripten_set_visibilitychange_callback(page, true, on_visibility);
    emscripten_set_webglcontextlost_callback(kCanvas, page, true, on_context_lost);
    EmscriptenVisibilityChangeEvent v;
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS)
        page_->hidden = page_->was_hidden = v.hidden;
    resize();
    error_.clear();
    return true;
}

// The canvas's backing store follows its size on the page times the pixel
// ratio, so that the picture is drawn pixel for pixel (the page decides the
// size: full screen, kept within the shapes the layout holds).
void Window::resize() {
    double css_w = 0, css_h = 0;
    emscripten_get_element_css_size(kCanvas, &css_w, &css_h);
    double ratio = emscripten_get_device_pixel_ratio();
    if (!(ratio > 0)) ratio = 1;
    int w = std::clamp(static_cast<int>(std::lround(css_w * ratio)), 1, kMaxScreenSide);
    int h = std::clamp(static_cast<int>(std::lround(css_h * ratio)), 1, kMaxScreenSide);
    page_->ratio = ratio;
    if (w != dw_ || h != dh_) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        dw_ = w;
        dh_ = h;
    }
}

WindowEvents Window::poll(Input& input, Screen& screen) {
    WindowEvents out;
    resize();
    for (const Input::Event& e : page_->events) {
        switch (e.kind) {
            case Input::Event::KeyDown:
                input.key_down(e.name);
                break;
            case Input::Event::KeyUp:
                input.key_up(e.name);
                break;
            case Input::Event::Text:
                input.type_text(e.name);
                break;
            case Input::Event::PtrDown:
                input.pointer_down(e.id, e.pos);
                break;
            case Input::Event::PtrMove:
                input.pointer_move(e.id, e.pos);
                break;
            case Input::Event::PtrUp:
                input.pointer_up(e.id, e.pos);
                break;
            default:
                break;
        }
    }
    page_->events.clear();
    out.screenshot = std::exchange(page_->screenshot, false);
    out.toggle_overlay = std::exchange(page_->toggle_overlay, false);
    // A hidden page is the game sent to the background: sound stops, the
    // store is written out, play waits.
    if (page_->hidden != page_->was_hidden) {
        (page_->hidden ? out.focus_lost : out.focus_gained) = true;
        page_->was_hidden = page_->hidden;
    }
    screen.width = dw_;
    screen.height = dh_;
    screen.dpi_scale = static_cast<float>(page_->ratio);
    screen.headless = false;
    return out;
}

void Window::present() {
    // The browser shows the canvas when the animation frame's callback returns.
}

std::vector<std::uint8_t> Window::read_pixels(int& width, int& height) const {
    width = dw_;
    height = dh_;
    return read_frame_rgba(dw_, dh_);
}

}  // namespace zd::gfx
