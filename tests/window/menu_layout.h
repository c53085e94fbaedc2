#pragma once
// Where the main menu's controls sit on a screen of a given size, found by
// playing the start-up headless in process to the moment the menu shows: the
// layout code is the same one the window draws with, so a test clicks where
// the player sees the button.
#include <string>
#include <vector>

#include "engine/ui/ui_types.h"

namespace wintest {

struct MenuLayout {
    std::string error;          // empty when the rects are known
    zd::ScreenRect play;        // the main panel's Play button
    zd::ScreenRect later;       // the rating dialog's "Later" button
    zd::ScreenRect mode_title;  // the mode selection's title, shown after Play
    zd::ScreenRect story;       // the mode selection's Story and Next buttons
    zd::ScreenRect next;
};

MenuLayout menu_layout(int width, int height);

// The drawn rects of UI elements of a scene on a screen of that size, shown
// or not, right after the scene loads. Empty with error set when one is missing.
std::vector<zd::ScreenRect> scene_rects(const std::string& scene, const std::vector<std::string>& paths,
                                        int width, int height, std::string& error,
                                        const std::string& content_dir = {});

}  // namespace wintest
