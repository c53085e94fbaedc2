#pragma once
// Base of every shared asset (sprites, materials, models, animators, timelines,
// sounds). Assets are loaded once and shared by the components that use them.
#include <string>

namespace zd {

struct Asset {
    virtual ~Asset() = default;
    std::string name;  // the content path it was loaded from, e.g. "sprites/lock"
};

}  // namespace zd
