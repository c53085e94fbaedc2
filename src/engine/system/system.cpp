/*
 * Carries out requests to the platform: opening links, saving pictures, keeping the display awake
 * and running clean-up hooks. A link passes link_refusal, is traced, then goes to spawn unless
 * headless is set. Names queued by request_capture wait for frame_drawn, which runs capture_screen
 * on each; that reads back a frame or makes a grey one and passes it to write_capture, which
 * checks the name, writes the PNG and emits the event.
 */
#include "engine/system/system.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "engine/core/screen.h"
#include "engine/trace/log.h"

namespace zd {
namespace {

// Both slashes are refused whatever the platform: "a/b.png" and ".." fail, while "a..b.png"
// passes.
bool plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

}  // namespace

bool System::open_url(std::string_view url) {
    if (std::string why = link_refusal(url); !why.empty()) {
        log_warning(fmt::format("link not opened: {}", why));
        return false;
    }
    // Emitted before the opener is tried, so the event is there in headless runs and also when
    // spawn then fails.
    world_.trace().emit("url", {{"url", std::string(url)}});
    if (headless) return true;
    std::string error;
    if (!spawn || !spawn(open_link_argv(url), &error)) {
        log_warning(
            fmt::format("link not opened: {}", error.empty() ? "no way to open links" : error));
        return false;
    }
    return true;
}

bool System::write_capture(std::string_view file_name, const Image& image, std::string* error) {
    auto refuse = [&](std::string message) {
        log_warning(fmt::format("capture not written: {}", message));
        if (error) *error = std::move(message);
        return false;
    };
    if (!plain_file_name(file_name))
        return refuse(fmt::format("\"{}\" is not a plain file name", file_name));
    if (data_dir.empty()) return refuse("no data folder");
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec) return refuse(fmt::format("cannot make {}: {}", data_dir.string(), ec.message()));
    std::filesystem::path path = data_dir / std::filesystem::path(std::string(file_name));
    std::string why;
    if (!write_png(path, image, &why)) return refuse(why);
    world_.trace().emit("file", {{"path", path.string()}});
    return true;
}

bool System::capture_screen(std::string_view file_name, std::string* error) {
    Image frame;
    if (!grab_frame || !grab_frame(frame)) {
        Screen* screen = world_.service<Screen>();
        frame.width = screen ? screen->width : 1280;
        frame.height = screen ? screen->height : 720;
        if (frame.width <= 0 || frame.height <= 0) frame.width = frame.height = 1;
        // Grey pixels are no reason to spend a gigabyte: the screen's shape, smaller.
        if (int side = std::max(frame.width, frame.height); side > kMaxStandInSide) {
            // Widened to 64 bits because the side times the limit could overflow int; the floor of
            // 1 keeps a very thin screen from rounding down to zero.
            frame.width = std::max(1, int(std::int64_t(frame.width) * kMaxStandInSide / side));
            frame.height = std::max(1, int(std::int64_t(frame.height) * kMaxStandInSide / side));
        }
        // Mid grey, opaque: a picture of "nothing drawn" that still decodes.
        frame.rgba.assign(std::size_t(frame.width) * frame.height * 4, 128);
        for (std::size_t i = 3; i < frame.rgba.size(); i += 4) frame.rgba[i] = 255;
    }
    return write_capture(file_name, frame, error);
}

void System::frame_drawn(World&) {
    // Taken out of the member first, so a request made while these are written waits for the next
    // call.
    auto names = std::move(pending_captures_);
    pending_captures_.clear();
    for (const std::string& name : names) capture_screen(name);
}

void System::set_keep_awake(bool on) {
    if (Screen* screen = world_.service<Screen>()) screen->keep_awake = on;
}

int System::add_clean_up(std::function<void()> hook) {
    // Ids count up from 1 and are not reused, so removing an old id twice does no harm to later
    // hooks.
    clean_ups_.emplace_back(next_hook_, std::move(hook));
    return next_hook_++;
}

void System::remove_clean_up(int id) {
    std::erase_if(clean_ups_, [id](const auto& h) { return h.first == id; });
}

void System::clean_up() {
    // A copy: a hook may remove itself or add another while running.
    auto hooks = clean_ups_;
    // A hook added during this loop first runs at the next clean_up(), and one removed by an
    // earlier hook still runs this time.
    for (auto& [id, hook] : hooks)
        if (hook) hook();
}

}  // namespace zd
