/*
 * Turns what happens in a run into script text that parse_script can read back. Input is written
 * as lines when it is reported, while frame deltas collect run-length in deltas_ and are written
 * by flush_deltas just before the next line. That keeps frames and input in the order they
 * happened, so code that adds a line during the run has to flush first. Input must be reported
 * before frame() is called for the frame it belongs to, since its place ahead of that delta is all
 * that ties the two together.
 */
#include "app/script/recorder.h"

#include <cstdio>
#include <fstream>

#include "app/script/script.h"
#include "engine/adnet/ad_network.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace zd::app {

namespace {

// Enough digits that a float reads back as the same float.
std::string num(double v) {
    // The longest result, such as -1.23456789e-308, takes 16 characters, so the buffer has room to
    // spare.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// A path the script language can carry as one word.
bool one_word(const std::string& s) { return !s.empty() && s.find_first_of(" \t#") == std::string::npos; }

// Keeps the lines readable and far below the 4096 words that the parser takes on one dt line.
constexpr std::size_t kDeltasPerLine = 12;

// What a click on the window's ad card or consent dialog answers, as the
// script's ad command; empty when the click does nothing (up off the button,
// or the close button before it may close).
std::string ad_answer(World& world, const std::string& path, vec2 up_at) {
    // Called on release with the path remembered from the press. The control under the pointer
    // must still be that same object, so a press that slides off the button before release gives
    // no answer.
    auto* ui = world.service<UiSystem>();
    auto* net = world.service<adnet::AdNetwork>();
    Object* obj = world.find(path);
    if (!ui || !net || !obj) return {};
    Selectable* c = ui->control_at(up_at);
    if (!c || &c->object() != obj) return {};
    const std::string name = obj->name();
    // Asked at the moment of release: a click that comes too early returns an empty string and
    // leaves no line in the recording.
    if (name == "Close") return net->may_close() ? "ad close" : "";
    if (name == "LearnMore") return "ad click";
    if (name == "Agree") return "ad consent yes";
    if (name == "Disagree") return "ad consent no";
    return {};
}

}  // namespace

Recorder::Recorder(const ReplayStart& o, World& world, const std::string& store_at_open) : world_(world) {
    line("# Zoo Day recording: what the player did, frame by frame.");
    std::string replay = "#   zooday --headless --script FILE";
    if (!o.scene.empty()) replay += " --scene " + o.scene;
    if (o.test_scene) replay += " --test-scene";
    if (!o.ads.empty()) replay += " --ads " + o.ads;
    line("# Replay it with:");
    line(replay);
    if (!store_at_open.empty())
        line("# The data folder held:" + store_at_open + " (replay with a data folder holding the same)");
    // Has to be the first command, because script_seed gives up at any other verb; the comment
    // lines above it are dropped by the parser and do not count.
    line("seed " + std::to_string(o.seed));
    // The remembered size starts at zero, so a real screen differs from it and its line is written
    // here.
    check_screen();
    // In a window the player closes ads and answers the consent form; the
    // replay waits for the recorded answers instead of giving its own.
    if (auto* s = world.service<Screen>(); s && !s->headless && world.service<adnet::AdNetwork>()) line("ad viewer");
}

void Recorder::line(const std::string& text) {
    out_ += text;
    out_ += '\n';
}

// Writes the pending runs as dt lines and empties the list; with nothing pending it writes
// nothing. 600 equal frames become "dt 0.0166666675x600", a single frame goes without the "x1",
// and 13 different deltas make one line of 12 and one of 1.
void Recorder::flush_deltas() {
    std::size_t i = 0;
    while (i < deltas_.size()) {
        std::string l = "dt";
        for (std::size_t n = 0; n < kDeltasPerLine && i < deltas_.size(); ++n, ++i) {
            l += " " + num(deltas_[i].first);
            if (deltas_[i].second > 1) l += "x" + std::to_string(deltas_[i].second);
        }
        line(l);
    }
    deltas_.clear();
}

// Writes a screen line only when size or density differs from the last one written. Without a
// Screen service the recording has no such line.
void Recorder::check_screen() {
    auto* s = world_.service<Screen>();
    if (!s || (s->width == screen_w_ && s->height == screen_h_ && s->dpi_scale == screen_dpi_)) return;
    screen_w_ = s->width;
    screen_h_ = s->height;
    screen_dpi_ = s->dpi_scale;
    // The pending frames ran at the old size, so their deltas must stand ahead of the new screen
    // line.
    flush_deltas();
    line("screen " + std::to_string(screen_w_) + " " + std::to_string(screen_h_) + " " + num(screen_dpi_));
}

void Recorder::frame(float dt) {
    // Comes before the delta is added, so that a resize is replayed ahead of the first frame that
    // saw it.
    check_screen();
    // Exact comparison is wanted: merging deltas that are merely close would change the time the
    // replay adds up.
    if (!deltas_.empty() && deltas_.back().first == dt)
        ++deltas_.back().second;
    else
        deltas_.push_back({dt, 1});
    ++frames_;
    // Lines put off by command() go behind this frame's delta. A "key Space" thus reads "keydown
    // Space", "dt 0.0166666675", "keyup Space", which holds the key for exactly one frame.
    if (!after_frame_.empty()) {
        flush_deltas();
        for (auto& l : after_frame_) line(l);
        after_frame_.clear();
    }
}

void Recorder::mark(const std::string& comment) {
    // The count in the comment is of frames announced up to here, so their deltas are written
    // above it.
    flush_deltas();
    line("# " + comment + " (frame " + std::to_string(frames_) + ")");
}

void Recorder::app_state(bool foreground) {
    flush_deltas();
    line(foreground ? "foreground" : "background");
}

// Writes the resolved path in place of the script's selector, so an @ or # selector replays on the
// object it reached in this run, whichever object would match later.
void Recorder::command(const ScriptLine& l, const std::string& path) {
    // A blind press ("press!") replays blind too.
    std::string v = l.verb;
    std::string bang;
    // The mark is taken off so that the comparisons below see the bare verb, and is put back when
    // the line is written.
    if (!v.empty() && v.back() == '!') {
        v.pop_back();
        bang = "!";
    }
    auto args_from = [&](std::size_t first) {
        std::string s;
        for (std::size_t i = first; i < l.args.size(); ++i) s += " " + l.args[i];
        return s;
    };
    flush_deltas();
    if (v == "key") {
        // Held for one frame by the runner: down now, up after the next frame.
        line("keydown " + l.args[0]);
        after_frame_.push_back("keyup " + l.args[0]);
    } else if (v == "press") {
        // A click: the pointer goes up once its down is in, a frame later.
        line("down" + bang + " " + path);
        after_frame_.push_back("up" + bang + " " + path);
    } else if (v == "type") {
        line("type " + l.args[0]);
    } else if (v == "down" || v == "up" || v == "drag" || v == "slide" || v == "choose" || v == "enter" ||
               v == "leave") {
        // The path stands in for args[0], so the remaining arguments are copied from index 1.
        line(v + bang + " " + path + args_from(1));
    } else {
        line(v + args_from(0));
    }
}

void Recorder::player_events(const std::vector<Input::Event>& events, std::size_t from) {
    // May be null, in which case new pointer presses are ignored while keys, text and axes are
    // still recorded.
    auto* ui = world_.service<UiSystem>();
    for (std::size_t i = from; i < events.size(); ++i) {
        const Input::Event& e = events[i];
        switch (e.kind) {
            case Input::Event::KeyDown:
            case Input::Event::KeyUp:
                if (e.name == "F9") break;  // the recorder's own key
                flush_deltas();
                line(std::string(e.kind == Input::Event::KeyDown ? "keydown " : "keyup ") + e.name);
                break;
            case Input::Event::Text: {
                // A control character such as a line break would split the script line, and '#'
                // can start a comment there, so neither is written. The unsigned cast keeps the
                // bytes of multi-byte characters, which could otherwise compare as negative.
                std::string t;
                for (char c : e.name)
                    if (static_cast<unsigned char>(c) >= 0x20 && c != '#') t += c;
                if (t.empty()) break;
                flush_deltas();
                line("type " + t);
                break;
            }
            case Input::Event::Axis:
                flush_deltas();
                line("axis " + e.name + " " + num(e.value));
                break;
            case Input::Event::ButtonDown:
            case Input::Event::ButtonUp:
                flush_deltas();
                line("button " + e.name + (e.kind == Input::Event::ButtonDown ? " down" : " up"));
                break;
            case Input::Event::PtrDown: {
                if (!ui) break;
                // The control the press lands on: an open list takes every press.
                std::string at = "  # at " + num(e.pos.x) + "," + num(e.pos.y);
                Object* obj = nullptr;
                if (Dropdown* d = ui->open_dropdown())
                    obj = &d->object();
                else if (Selectable* c = ui->control_at(e.pos); c && c->is_interactable())
                    obj = &c->object();
                flush_deltas();
                if (!obj) {
                    // Nothing of the UI: the world takes it (a door's label), where it fell.
                    line("tap " + num(e.pos.x) + " " + num(e.pos.y) + "  # on no control");
                    break;
                }
                std::string path = obj->path();
                // The window's own ad card and consent dialog: the viewer's answers.
                if (path.starts_with("/AdNet/")) {
                    // Nothing is written yet: whether this press becomes an ad command is decided
                    // by ad_answer on release.
                    held_[e.id] = path;
                    break;
                }
                // Such a pointer is not entered in held_, so its later moves and its release are
                // passed over too.
                if (!one_word(path)) {
                    line("# pointer down on " + path + ", a path a script cannot name" + at);
                    break;
                }
                // Stored relative to the control's press point, which is what the replay adds it
                // to. With that point at (100, 50), a press at (104, 47) is written as "4 -3".
                vec2 off = e.pos - UiSystem::press_point(*obj);
                held_[e.id] = path;
                line("down " + path + " " + num(off.x) + " " + num(off.y) + at);
                break;
            }
            case Input::Event::PtrMove:
            case Input::Event::PtrUp: {
                // Only pointers whose press was tied to a control are followed; hovering and taps
                // on the world have no entry.
                auto it = held_.find(e.id);
                if (it == held_.end()) break;
                if (it->second.starts_with("/AdNet/")) {
                    if (e.kind == Input::Event::PtrUp) {
                        if (std::string answer = ad_answer(world_, it->second, e.pos); !answer.empty()) {
                            flush_deltas();
                            line(answer + "  # " + it->second);
                        }
                        held_.erase(it);
                    }
                    break;
                }
                Object* obj = world_.find(it->second);
                flush_deltas();
                vec2 off = obj ? e.pos - UiSystem::press_point(*obj) : vec2(0);
                bool up = e.kind == Input::Event::PtrUp;
                line(std::string(up ? "up " : "drag ") + it->second + " " + num(off.x) + " " + num(off.y) +
                     "  # at " + num(e.pos.x) + "," + num(e.pos.y));
                if (up) held_.erase(it);
                break;
            }
        }
    }
}

// May be called in the middle of a run. It can split a run of equal deltas over two lines, which
// replays the same; lines still waiting in after_frame_ are not part of the result.
std::string Recorder::text() {
    flush_deltas();
    return out_;
}

bool Recorder::save(const std::string& file, std::string& error) {
    std::string t = text();
    // Binary mode keeps the line end a bare '\n', the one character parse_script splits at. An
    // existing file is overwritten.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write the recording to " + file;
        return false;
    }
    out << t;
    // The text may still sit in the stream's buffer, so an error such as a full disk can show only
    // here.
    if (!out.flush()) {
        error = "cannot finish the recording " + file;
        return false;
    }
    return true;
}

}  // namespace zd::app
