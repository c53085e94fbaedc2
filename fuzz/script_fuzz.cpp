// Feeds arbitrary bytes to the script parser and runs what it takes against a
// world with input, a screen and an empty scene, for a bounded number of
// frames. Any crash or sanitizer report is a bug, and so is a parsed script
// holding a count, wait or delta beyond the limits, or a message carrying a
// raw control byte: a bad script must only ever cost an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/script/script.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/trace/log.h"

namespace {

using namespace zd;

// A host whose every action answers, so that the runner's own paths run.
class Host : public app::ScriptHost {
  public:
    std::string press(Object&) override { return {}; }
    std::string pointer_down(Object&, vec2) override { return {}; }
    std::string pointer_drag(Object&, vec2) override { return {}; }
    std::string pointer_up(Object&, std::optional<vec2>) override { return {}; }
    std::string slide(Object&, float) override { return {}; }
    std::string choose(Object&, int) override { return {}; }
    std::string tap(vec2) override { return {}; }
    std::string enter(Object&) override { return {}; }
    std::string leave(Object&) override { return {}; }
    std::string store(const std::string&, const std::string&) override { return {}; }
    Object* find_bound_button(std::string_view, std::string_view) override { return nullptr; }
};

bool has_control_byte(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (set_log_echo(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto lines = app::parse_script(text, error);
    if (!lines) {
        if (error.empty() || has_control_byte(error)) std::abort();
        return 0;
    }
    error.clear();
    (void)app::script_seed(*lines, error);

    World world;
    world.add_service<Input>();
    world.add_service<Screen>();
    world.create_object("Button", world.create_object("Root"));
    Host host;
    app::ScriptRunner runner(world, host, std::move(*lines), 60);
    // Parsed counts are bounded, but not small: a few hundred frames show
    // every command at work.
    for (int frame = 0; frame < 300 && runner.before_frame(); ++frame)
        world.frame(runner.frame_delta(1.0f / 60));
    if (has_control_byte(runner.error())) std::abort();
    return 0;
}
