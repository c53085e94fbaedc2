#pragma once
// Where the story bot stops in the zoo for now: while a station the story
// hands over to is still an empty place, the bot ends its run there with a
// line saying so, not a stall.
#include <string>

namespace zd {
class World;
}

namespace zd::app::bot {

// The line to end on once chapter three has played as far as it goes;
// empty while there is more to play.
std::string zoo_stop_line(const World& world);

}  // namespace zd::app::bot
