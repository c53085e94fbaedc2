#pragma once
// The platform's system services as one engine service: opening links, the
// application identifier, the local clock, the persistent data folder, screen
// captures, keeping the display awake and the asset clean-up hook.
//
//   auto& sys = world.add_service<System>(world);
//   sys.data_dir = data_folder;   // the app passes the folder in
//   sys.headless = false;         // windowed: links really open
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/system/clock.h"
#include "engine/system/image.h"
#include "engine/system/links.h"

namespace zd {

class System : public Service {
  public:
    static constexpr const char* kDefaultAppId = "org.zooday.game";

    explicit System(World& world) : world_(world) {}

    // --- settings, filled in by the app ---
    std::string app_id = kDefaultAppId;  // the store knows the game by this
    std::filesystem::path data_dir;      // what outlives a run: the pictures
    bool headless = true;                // links are recorded, never opened
    SpawnFn spawn = spawn_process;       // tests look at the command instead
    std::function<LocalTime()> clock = local_time_now;
    // Reads back the frame just drawn; the renderer installs it. Without it a
    // capture is a plain picture of the screen's size.
    std::function<bool(Image&)> grab_frame;

    // Opens an http, https or store link (emits `url` {url}). A refused link
    // logs one line and returns false; so does a failure to start the opener.
    bool open_url(std::string_view url);

    LocalTime now() const { return clock ? clock() : local_time_now(); }
    // The local time as dated picture names spell it ("05-03-2024-14-07-09").
    std::string file_timestamp() const { return format_time(now(), kFileTimeFormat); }

    // Writes the current frame to data_dir/file_name as a PNG (emits `file`
    // {path}). file_name is a plain name: no folders, no "..".
    bool capture_screen(std::string_view file_name, std::string* error = nullptr);
    bool write_capture(std::string_view file_name, const Image& image,
                       std::string* error = nullptr);
    // The same, once this frame has been drawn and before a sequence waiting
    // for the end of the frame goes on, so what it changes next is not in it.
    void request_capture(std::string file_name) {
        pending_captures_.push_back(std::move(file_name));
    }

    void frame_drawn(World& world) override;

    // The display never dims while on (the window reads Screen::keep_awake).
    void set_keep_awake(bool on);

    // Modules holding loaded assets (the scene's asset cache) hook in here;
    // clean_up() runs every hook, in the order added.
    int add_clean_up(std::function<void()> hook);
    void remove_clean_up(int id);
    void clean_up();

  private:
    World& world_;
    std::vector<std::pair<int, std::function<void()>>> clean_ups_;
    int next_hook_ = 1;
    std::vector<std::string> pending_captures_;
};

}  // namespace zd
