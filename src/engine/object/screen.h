#pragma once
// The screen the game draws to, in pixels. The window keeps it current; the
// headless runner sets it from the command line (1280 x 720 by default).
#include "engine/object/world.h"

namespace zd {

class Screen : public Service {
public:
    int width = 1280;
    int height = 720;
    float dpi_scale = 1.0f;       // physical pixels per 1/96 inch
    bool keep_awake = false;      // the display never dims while true
    bool headless = true;
};

}  // namespace zd
