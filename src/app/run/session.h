#pragma once
// One run of the game: the world with every engine service, the settings
// store, the content, and the script host. The window and the headless
// runner both drive a Session.
#include <filesystem>
#include <memory>
#include <string>

#include "app/run/options.h"
#include "app/script/script.h"
#include "app/script/watch.h"
#include "engine/core/world.h"

namespace zd::app {

class Session : public ScriptHost {
public:
    explicit Session(const Options& options);
    ~Session() override;

    // Opens the store and the content and loads the first scene. False (with
    // error() set) when the game cannot start, e.g. the data folder is taken.
    bool start();
    const std::string& error() const { return error_; }
    // What the settings store held when it was opened, as " KEY=VALUE ..."
    // (empty for a fresh install).
    const std::string& store_at_open() const { return store_at_open_; }

    World& world() { return *world_; }
    // The game's keys that the frame loop handles, headless and windowed alike:
    // Escape pauses (the on-screen pause button's path); the --watch values
    // go into the event stream. After each frame.
    void after_frame();
    const Options& options() const { return options_; }

    // ScriptHost
    std::string press(Object& target) override;
    std::string pointer_down(Object& target, vec2 offset) override;
    std::string pointer_drag(Object& target, vec2 offset) override;
    std::string pointer_up(Object& target, std::optional<vec2> offset) override;
    std::string slide(Object& target, float value) override;
    std::string choose(Object& target, int index) override;
    std::string tap(vec2 at) override;
    std::string enter(Object& target) override;
    std::string leave(Object& target) override;
    std::string store(const std::string& key, const std::string& value) override;
    Object* find_bound_button(std::string_view cls, std::string_view op) override;

private:
    void start_ad_network(const std::filesystem::path& data_dir);

    Options options_;
    std::unique_ptr<World> world_;
    Watches watches_;
    std::string error_;
    std::string store_at_open_;
};

// The content folder: --content-dir, $ZOODAY_CONTENT, or the source tree's content/.
std::string resolve_content_dir(const Options& options);

// Registers every component class of the engine and the game, once.
void register_all_classes();

// The small scene built in code for runner tests: a beacon that answers
// messages, blinks its light with a sequence and counts delayed calls.
void build_test_scene(World& world);

}  // namespace zd::app
