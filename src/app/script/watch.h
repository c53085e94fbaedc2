#pragma once
// --watch: values of the running game put into the event stream, for tests
// that need to see a number the screen does not print (a train's speed).
// A watch is "PATH#Class.field" (a registered field of the first component
// of that class on the object) or "PATH#position" (the object's world
// position). After every frame each watched value that changed since the
// last one, or showed for the first time, becomes one event:
//   {"ev": "watch", "path": PATH, "field": "Class.field", "value": ...}
// An object that is not there yet (or any more) is skipped silently; a class
// or field the object does not have is reported once on standard error.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zd {
class World;
}

namespace zd::app {

class Watches {
  public:
    // Parses the specs; false with error naming the first bad one.
    bool parse(const std::vector<std::string>& specs, std::string& error);
    bool empty() const { return list_.empty(); }
    // Emits the changed values into the world's event stream.
    void sample(World& world);

  private:
    struct Watch {
        std::string path, cls, field;  // cls empty: the position
        std::optional<nlohmann::json> last;
        bool reported = false;
    };
    std::vector<Watch> list_;
};

}  // namespace zd::app
