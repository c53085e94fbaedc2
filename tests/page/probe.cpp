// A page of the browser's window alone, for the page tests: each finger or
// the mouse down draws a ring where it is, and the window's view of the page
// (size, pixel ratio, pointers, keys, hidden) is published as window.zdProbe
// each frame for the test to read.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/paint/painter.h"
#include "engine/window/gl.h"
#include "engine/window/paint_gl.h"
#include "engine/window/window.h"

EM_JS(void, publish_probe, (const char* json),
      { window.zdProbe = JSON.parse(UTF8ToString(json)); });
EM_JS(void, publish_probe_error, (), { window.zdProbe = {error : true}; });

namespace {

struct Probe {
    zd::World world;
    zd::Input& input = world.add_service<zd::Input>();
    zd::Screen& screen = world.add_service<zd::Screen>();
    zd::gfx::Window window;
    zd::gfx::GlPainter gl_painter;
    zd::paint::Painter painter;
    long frames = 0, taps = 0, hides = 0, shows = 0;
    std::string keys;  // every key that went down, in order
};

void frame(void* user) {
    Probe& p = *static_cast<Probe*>(user);
    zd::gfx::WindowEvents ev = p.window.poll(p.input, p.screen);
    p.hides += ev.focus_lost;
    p.shows += ev.focus_gained;
    p.input.begin_frame(p.world);
    std::string pointers;
    for (const zd::Pointer& ptr : p.input.pointers()) {
        p.taps += ptr.pressed;
        char one[96];
        std::snprintf(one, sizeof one, "%s{\"id\":%d,\"x\":%.1f,\"y\":%.1f,\"down\":%s}",
                      pointers.empty() ? "" : ",", ptr.id, ptr.position.x, ptr.position.y,
                      ptr.down ? "true" : "false");
        pointers += one;
    }
    for (const char* k :
         {"A", "D", "W", "S", "Space", "Escape", "Return", "Left", "Right", "Alt", "F3"})
        if (p.input.key_pressed(k)) p.keys += std::string(p.keys.empty() ? "" : " ") + k;

    glViewport(0, 0, p.window.drawable_width(), p.window.drawable_height());
    glClearColor(0.55f, 0.78f, 0.45f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    p.painter.begin_frame(p.window.drawable_width(), p.window.drawable_height());
    for (const zd::Pointer& ptr : p.input.pointers())
        if (ptr.down)
            p.painter.stroke_circle(ptr.position, 60 * p.screen.dpi_scale, {1, 1, 1, 1}, 8);
    p.gl_painter.draw(p.painter);
    ++p.frames;

    std::string json =
        "{\"frames\":" + std::to_string(p.frames) + ",\"width\":" + std::to_string(p.screen.width) +
        ",\"height\":" + std::to_string(p.screen.height) +
        ",\"ratio\":" + std::to_string(p.screen.dpi_scale) + ",\"taps\":" + std::to_string(p.taps) +
        ",\"hides\":" + std::to_string(p.hides) + ",\"shows\":" + std::to_string(p.shows) +
        ",\"keys\":\"" + p.keys + "\",\"pointers\":[" + pointers + "]}";
    publish_probe(json.c_str());
}

}  // namespace

int main() {
    auto* p = new Probe;  // lives as long as the page
    if (!p->window.open("probe", 0, 0) || !p->gl_painter.init()) {
        std::fprintf(stderr, "probe: %s\n", p->window.error().c_str());
        publish_probe_error();
        return 1;
    }
    emscripten_set_main_loop_arg(frame, p, 0, false);
    return 0;
}
