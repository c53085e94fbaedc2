/*
 * Starts the game headless in process, steps it by hand and reads the screen rectangles of UI
 * elements found by path. Both entry points give a session a fresh data directory, start it, run
 * frames, look the elements up through one helper and delete the directory on success. One plays
 * through the splash to the main menu; the other opens a requested scene directly and runs a
 * single frame. Failures are reported as text in an error string.
 */
#include "window/menu_layout.h"

#include <filesystem>

#include "app/run/session.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_rect.h"
#include "window/display.h"

namespace wintest {

namespace {

// A missing object and an object without a UiRect give the same error; out is then left untouched.
bool rect_of(zd::World& world, const std::string& path, zd::ScreenRect& out, std::string& error) {
    zd::Object* obj = world.find(path);
    zd::UiRect* r = obj ? obj->get_component<zd::UiRect>() : nullptr;
    if (!r) {
        error = "no UI element at " + path;
        return false;
    }
    out = r->screen_rect();
    return true;
}

}  // namespace

MenuLayout menu_layout(int width, int height) {
    MenuLayout out;
    zd::app::Options o;
    o.headless = true;
    o.width = width;
    o.height = height;
    o.data_dir = fresh_dir("layout");
    zd::app::Session session(o);
    if (!session.start()) {
        out.error = "the game does not start: " + session.error();
        return out;
    }
    zd::World& world = session.world();
    auto* scenes = world.service<zd::SceneManager>();
    // The splash hands over after 8 s; the rating dialog is up from 2.5 s.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        world.frame(1.0f / 60);
        // The 720 steps of 1/60 s add up to 12 s; the loop leaves early once the menu is current
        // and the clock has passed 8.5, half a second after the hand-over.
        if (scenes->current_scene() == "Main_Menu" && world.time().real > 8.5) break;
    }
    if (scenes->current_scene() != "Main_Menu") {
        out.error = "the main menu did not show in 12 s";
        return out;
    }
    // Inactive objects keep their rect components, so the mode selection's
    // title can be measured before it is shown.
    if (!rect_of(world, "/Canvas/MainPanel/Play", out.play, out.error) ||
        !rect_of(world, "/RatingDialog/Modal/Panel/Later", out.later, out.error) ||
        !rect_of(world, "/Canvas/ModeSelection/Title", out.mode_title, out.error) ||
        !rect_of(world, "/Canvas/ModeSelection/Story", out.story, out.error) ||
        !rect_of(world, "/Canvas/ModeSelection/Next", out.next, out.error))
        return out;
    std::error_code ec;
    std::filesystem::remove_all(o.data_dir, ec);
    return out;
}

std::vector<zd::ScreenRect> scene_rects(const std::string& scene, const std::vector<std::string>& paths,
                                        int width, int height, std::string& error,
                                        const std::string& content_dir) {
    zd::app::Options o;
    o.headless = true;
    o.content_dir = content_dir;
    o.width = width;
    o.height = height;
    o.scene = scene;
    o.data_dir = fresh_dir("layout");
    std::vector<zd::ScreenRect> out;
    {
        // The inner scope ends the session before its data directory is deleted below.
        zd::app::Session session(o);
        if (!session.start()) {
            error = "the game does not start: " + session.error();
            return {};
        }
        session.world().frame(1.0f / 60);
        for (const std::string& path : paths) {
            zd::ScreenRect r;
            // One missing element discards the rects gathered so far, so a non-empty result
            // matches paths index by index.
            if (!rect_of(session.world(), path, r, error)) return {};
            out.push_back(r);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(o.data_dir, ec);
    return out;
}

}  // namespace wintest
