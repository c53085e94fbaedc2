#pragma once
// The screen the game draws to, in pixels. The window keeps it current; the
// headless runner sets it from the command line (1280 x 720 by default).
#include "engine/core/world.h"

namespace zd {

// The largest screen the game sets up (a side, in pixels): a picture of the
// whole screen must stay one the game's own picture reader takes back.
constexpr int kMaxScreenSide = 8192;
// A headless "screenshot" is a stand-in of this size at most a side.
constexpr int kMaxStandInSide = 2048;

class Screen : public Service {
public:
    int width = 1280;
    int height = 720;
    float dpi_scale = 1.0f;       // physical pixels per 1/96 inch
    bool keep_awake = false;      // the display never dims while true
    bool headless = true;
};

}  // namespace zd
