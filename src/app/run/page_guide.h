#pragma once
// What a page's test is told of the screen, as a finger's owner would see it:
// the buttons a tap lands on (their labels and rects in CSS pixels), the
// on-screen stick, which way to push it to walk towards an object, the
// game's time and the progress the store holds. The page publishes it (window.zdGuide) when asked.
#include <string>

namespace zd {
class World;
}

namespace zd::app {

// walk_to: the path of the object to head for (empty: no way to push).
std::string page_guide(World& world, const std::string& walk_to);

}  // namespace zd::app
