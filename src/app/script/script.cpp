/*
 * Parses script text into checked commands and carries them out between frames. parse_script
 * accepts the whole text or refuses it at the first bad line, before anything has run.
 * ScriptRunner is then asked through before_frame() ahead of each frame: it first uses up pending
 * deltas, counted frames and waits, and only then executes further lines until one needs a frame
 * to pass. execute() returns false both for that and for the end of the run, and done_ tells the
 * two apart. When a recorder is attached, commands that feed the game are passed to it after they
 * succeed.
 */
#include "app/script/script.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/script/recorder.h"
#include "engine/adnet/ad_network.h"
#include "engine/core/registry.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/io/read_file.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"
#include "engine/system/system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/visibility.h"

namespace zd::app {

namespace {

// verb -> (min args, max args); -1 = the rest of the line as one argument
const std::map<std::string, std::pair<int, int>, std::less<>>& verbs() {
    static const std::map<std::string, std::pair<int, int>, std::less<>> v = {
        {"wait", {1, 1}},  {"frames", {1, 1}},  {"press", {1, 1}},  {"down", {1, 3}},
        {"up", {1, 3}},    {"slide", {2, 2}},   {"choose", {2, 2}}, {"enter", {1, 1}},
        {"leave", {1, 1}}, {"key", {1, 1}},     {"keydown", {1, 1}}, {"keyup", {1, 1}},
        {"type", {-1, -1}}, {"axis", {2, 2}},   {"button", {2, 2}}, {"background", {0, 0}},
        {"foreground", {0, 0}}, {"store", {2, 2}}, {"quit", {0, 0}},
        // Blind presses: the same, without asking whether a player could see the target.
        {"press!", {1, 1}}, {"down!", {1, 3}}, {"up!", {1, 3}}, {"slide!", {2, 2}}, {"choose!", {2, 2}},
        {"drag", {3, 3}},  {"seed", {1, 1}},    {"screen", {2, 3}}, {"dt", {1, 4096}},
        {"ad", {1, 2}}, {"tap", {2, 2}}, {"remove", {-1, -1}}, {"clock", {2, 2}},
    };
    return v;
}

// The whole word must be a number: for "1.5s" only 3 of 4 characters are used, so it is refused.
// std::stod throws on words without a number and on values out of range, which is caught here. out
// may be written even when the result is false.
bool to_double(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);  // "nan" and "inf" are no amounts
    } catch (const std::exception&) {
        return false;
    }
}

// What a player sees of a target: a UI element, or text standing in the
// world where it shows (when it shows at all, the press itself says not).
Visibility sight_of(World& world, const Object& obj) {
    const TextMesh* text = obj.get_component<TextMesh>();
    // Text under a canvas is laid out as UI and is judged like any other element; the rest of the
    // function is for text standing in the world.
    if (!text || root_canvas(obj)) return ui_visibility(world, obj);
    const Camera* cam = active_camera(world);
    ScreenSize s = screen_size(world);
    auto place = cam ? place_text(*text, *cam, s.w, s.h) : std::nullopt;
    if (!place) return {};
    vec2 half{place->width * 0.5f, place->height * 0.5f};
    // Turns centre and size into corner and size: a text of 40 by 20 centred on (100, 50) gives
    // the rectangle (80, 40, 40, 20).
    return ui_visibility(world, obj, {place->centre.x - half.x, place->centre.y - half.y, place->width, place->height});
}

// Strict on purpose: std::from_chars takes no leading blank or plus sign and reports overflow, and
// the pointer check refuses trailing characters as in "12x".
bool to_int(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

namespace {

// "0.0166666675" or "0.0166666675x600": a frame's delta, repeated.
bool parse_delta(const std::string& word, float& dt, long& count) {
    std::string d = word;
    count = 1;
    if (auto x = word.find('x'); x != std::string::npos) {
        d = word.substr(0, x);
        // A count below 1 must not get through: before_frame() lowers the count first and then
        // looks for zero, so a run that started at 0 would step over it. A bare "0.5x" fails too,
        // since the empty rest is no number.
        if (!to_int(word.substr(x + 1), count) || count < 1 || count > kMaxFrameCount) return false;
    }
    double v;
    if (!to_double(d, v) || !(v >= 0) || v > kMaxFrameDelta) return false;
    dt = static_cast<float>(v);
    return true;
}

// Used both at parse time and in execute(), so the two cannot disagree about the limits. Zero is
// allowed.
bool parse_wait(const std::string& word, double& seconds) {
    return to_double(word, seconds) && seconds >= 0 && seconds <= kMaxWaitSeconds;
}

// Zero is a valid count and makes the line do nothing, while a negative count is refused.
bool parse_frames(const std::string& word, long& n) {
    return to_int(word, n) && n >= 0 && n <= kMaxFrameCount;
}

// The numbers that decide how long a line holds the game, checked before
// anything runs: a bad one found on reaching its line would come after the
// earlier lines had acted (and written to the store).
std::string check_amounts(const ScriptLine& l) {
    // Reads args[0] unasked, so the argument count has to be checked beforehand. Returns the
    // reason for refusal, or an empty string when the amounts are good or the verb has none to
    // check.
    if (l.verb == "wait") {
        double s;
        if (!parse_wait(l.args[0], s))
            return "not a number of seconds from 0 to " + std::to_string(int(kMaxWaitSeconds));
    } else if (l.verb == "frames") {
        long n;
        if (!parse_frames(l.args[0], n))
            return "not a number of frames from 0 to " + std::to_string(kMaxFrameCount);
    } else if (l.verb == "dt") {
        for (const std::string& w : l.args) {
            float d;
            long n;
            if (!parse_delta(w, d, n))
                return "not a frame delta of 0 to " + std::to_string(int(kMaxFrameDelta)) +
                       " seconds, repeated 1 to " + std::to_string(kMaxFrameCount) + " times: " + w;
        }
    }
    return {};
}

}  // namespace

// Returns every command, or nothing with error filled in. Empty text, or text of comments alone,
// gives an empty list and is no error.
std::optional<std::vector<ScriptLine>> parse_script(std::string_view text, std::string& error) {
    std::vector<ScriptLine> out;
    auto refuse = [&](int number, const std::string& why) {
        error = printable("script line " + std::to_string(number) + ": " + why, 400);
        return std::nullopt;
    };
    if (text.size() > kMaxScriptBytes) {
        error = "the script is " + byte_count(text.size()) + ", beyond the limit of " +
                byte_count(kMaxScriptBytes);
        return std::nullopt;
    }
    int number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t eol = text.find('\n', at);
        std::string_view raw_view =
            text.substr(at, eol == std::string_view::npos ? text.size() - at : eol - at);
        // The last line may lack its line end, and a final '\n' adds no further empty line.
        at = eol == std::string_view::npos ? text.size() : eol + 1;
        // Counts blank and comment lines as well, so the number in a message is the one an editor
        // shows.
        ++number;
        if (raw_view.size() > kMaxScriptLineBytes)
            return refuse(number, "the line is " + byte_count(raw_view.size()) +
                                      ", beyond the limit of " + byte_count(kMaxScriptLineBytes));
        std::string raw(raw_view);
        std::string line = raw;
        // '#' starts a comment unless it begins the "#Class" selector that is
        // a command's first argument; a comment may follow that selector.
        for (std::size_t pos = line.find('#'); pos != std::string::npos; pos = line.find('#', pos + 1)) {
            // In "press #Shop  # buy" the '#' at 6 is the first thing after the verb and has a
            // letter behind it, so it stays. The one at 13 is not the first argument, so the line
            // is cut there and trimmed to "press #Shop".
            std::size_t verb_end = line.find_first_of(" \t", line.find_first_not_of(" \t"));
            bool first_argument = verb_end != std::string::npos && verb_end < pos &&
                                  line.find_first_not_of(" \t", verb_end) == pos;
            bool is_selector = first_argument && pos + 1 < line.size() && line[pos + 1] != ' ' && line[pos + 1] != '\t';
            if (!is_selector) {
                line.resize(pos);
                // When only blanks are left, find_last_not_of returns npos, and npos + 1 wraps to
                // 0, so the whole line is erased.
                line.erase(line.find_last_not_of(" \t") + 1);
                break;
            }
        }
        std::istringstream words(line);
        ScriptLine sl;
        sl.number = number;
        sl.text = raw;
        // Blank lines and pure comments hold no word and make no command.
        if (!(words >> sl.verb)) continue;
        auto it = verbs().find(sl.verb);
        if (it == verbs().end()) return refuse(number, "unknown command \"" + sl.verb + "\"");
        if (it->second.first < 0) {
            std::string rest;
            std::getline(words, rest);
            // Takes off just the one space that separates the verb; more spaces belong to the
            // text, so "type  hi" types " hi".
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            // Pushed even when empty, so args[0] exists for these verbs as well.
            sl.args.push_back(rest);
        } else {
            std::string w;
            while (words >> w) sl.args.push_back(w);
            int n = static_cast<int>(sl.args.size());
            if (n < it->second.first || n > it->second.second)
                return refuse(number, sl.verb + " takes " + std::to_string(it->second.first) +
                                          " argument(s): " + raw);
        }
        // Has to follow the argument count check above, which makes sure that args[0] is there.
        if (std::string why = check_amounts(sl); !why.empty()) return refuse(number, why);
        // Checked before adding, so a script of exactly kMaxScriptCommands commands still passes.
        if (out.size() == kMaxScriptCommands)
            return refuse(number, "more than " + std::to_string(kMaxScriptCommands) + " commands");
        out.push_back(std::move(sl));
    }
    return out;
}

// Looks at the first command only, since each path through the loop body returns. No seed and a
// bad seed both give nothing; the caller tells them apart by error, which is touched only for a
// bad one.
std::optional<std::uint64_t> script_seed(const std::vector<ScriptLine>& lines, std::string& error) {
    for (const ScriptLine& l : lines) {
        if (l.verb != "seed") return std::nullopt;
        const std::string& a = l.args[0];
        std::uint64_t seed = 0;
        // Parsing into an unsigned type refuses a minus sign, so "-1" is an error and does not
        // wrap to a huge seed.
        auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), seed);
        if (ec != std::errc() || p != a.data() + a.size()) {
            error = "script line " + std::to_string(l.number) + ": not a seed: " + a;
            return std::nullopt;
        }
        return seed;
    }
    return std::nullopt;
}

// Hands out the scripted delta once and forgets it, so it is to be called once for each frame,
// after before_frame(). Frames without a dt entry get the fallback.
float ScriptRunner::frame_delta(float fallback) {
    float d = delta_.value_or(fallback);
    delta_.reset();
    return d;
}

ScriptRunner::ScriptRunner(World& world, ScriptHost& host, std::vector<ScriptLine> lines, int fps)
    : world_(world), host_(host), lines_(std::move(lines)), fps_(fps) {}

// Ends the run: with done_ set, before_frame() carries out no further line. The result is always
// false, so that callers can write "return fail(...)".
bool ScriptRunner::fail(const ScriptLine& line, const std::string& why) {
    // Selectors and lines come from the script as written, any bytes at all.
    error_ = printable("script line " + std::to_string(line.number) + " (" + line.text +
                           "), frame " + std::to_string(world_.time().frame) + ": " + why,
                       1000);
    exit_code_ = 3;
    done_ = true;
    return false;
}

// Returns null with the reason in why when nothing matches. An object found by path may be
// inactive; execute() checks that afterwards.
Object* ScriptRunner::select(std::string_view sel, std::string& why) {
    if (sel.empty()) {
        why = "empty selector";
        return nullptr;
    }
    if (sel[0] == '/') {
        Object* o = world_.find(sel);
        if (!o) why = "no object at " + std::string(sel);
        return o;
    }
    if (sel[0] == '@') {
        // The first dot splits the selector: in "@Shop.Buy" it is at 5, so the class is the 4
        // characters from 1 and the operation starts at 6.
        auto dot = sel.find('.');
        if (dot == std::string_view::npos) {
            why = "selector @Class.Operation needs a dot";
            return nullptr;
        }
        Object* o = host_.find_bound_button(sel.substr(1, dot - 1), sel.substr(dot + 1));
        if (!o) why = "no active, interactable button bound to " + std::string(sel.substr(1));
        return o;
    }
    if (sel[0] == '#') {
        std::string_view cls = sel.substr(1);
        Object* found = nullptr;
        // When several objects match, the first one visited wins and the later ones are passed
        // over.
        world_.for_each_object([&](Object& o) {
            if (found || !o.active_in_hierarchy()) return;
            if (o.get_component(cls)) found = &o;
        });
        if (!found) why = "no active object carries " + std::string(cls);
        return found;
    }
    why = "a selector starts with /, @ or #";
    return nullptr;
}

// Returns true when a frame is to run and false when the run is over. The order matters: keys go
// up first, then whatever still holds the script is used up, and only after that are new lines
// read.
bool ScriptRunner::before_frame() {
    if (done_) return false;
    Input* input = world_.service<Input>();
    for (auto& k : keys_to_release_)
        if (input) input->key_up(k);
    // Emptied on every call, so a key pressed by "key" is down for exactly one frame.
    keys_to_release_.clear();

    if (!deltas_.empty()) {
        // Kept for frame_delta() to collect. An entry of {0.5, 3} serves three calls and is then
        // removed.
        delta_ = deltas_.front().first;
        if (--deltas_.front().second == 0) deltas_.pop_front();
        ++frames_run_;
        return true;
    }
    if (frames_left_ > 0) {
        --frames_left_;
        ++frames_run_;
        return true;
    }
    // A negative value means that no wait is pending. The half frame absorbs rounding in the
    // summed time: at 60 fps it is about 0.0083 s, so a wait until 1.0 ends once the time reaches
    // about 0.9917 and does not cost an extra frame.
    if (wait_until_real_ >= 0) {
        // Compare in whole frames: the frame that reaches the time runs first.
        if (world_.time().real + 0.5 / fps_ < wait_until_real_) {
            ++frames_run_;
            return true;
        }
        wait_until_real_ = -1;
    }
    // Lines that return true run one after another ahead of the same frame, so several keydown
    // lines take effect together.
    while (next_ < lines_.size()) {
        const ScriptLine& line = lines_[next_++];
        if (!execute(line)) {
            if (done_) return false;
            // The line only filled the queue; the second call takes the delta branch above, which
            // sets delta_ and counts the frame. It goes no deeper, because that branch returns.
            if (!deltas_.empty()) return before_frame();  // a "dt" line: its first frame
            ++frames_run_;
            return true;
        }
        if (done_) return false;
    }
    // Running out of lines ends the run as "quit" does, but leaves quit_ unset.
    done_ = true;
    return false;
}

// True means go on with the next line before the same frame. False means that a frame must run
// first, or that the run has ended through fail() or "quit", in which case done_ is set.
bool ScriptRunner::execute(const ScriptLine& l) {
    Input* input = world_.service<Input>();
    std::string v = l.verb;
    // Finds the object named by args[0]. An inactive one fails the script even for the blind
    // verbs, which skip only the sight check.
    auto target = [&](Object*& out) {
        std::string why;
        out = select(l.args[0], why);
        if (!out) return fail(l, why);
        if (!out->active_in_hierarchy()) return fail(l, out->path() + " is not active");
        return true;
    };
    // The host calls answer with an empty string on success and otherwise with the reason, which
    // becomes the script's error.
    auto act = [&](const std::string& why) { return why.empty() ? true : fail(l, why); };

    if (v == "wait") {
        double s;
        if (!parse_wait(l.args[0], s)) return fail(l, "not a number of seconds");
        // The return below lets a frame run in any case, so "wait 0" still takes one frame.
        wait_until_real_ = world_.time().real + s;
        return false;
    }
    if (v == "frames") {
        long n;
        if (!parse_frames(l.args[0], n)) return fail(l, "not a number of frames");
        // The frame that this line asks for by returning false is the first one, so "frames 3"
        // leaves 2. For 0 the count becomes -1, which before_frame() treats as none, and the next
        // line follows at once.
        frames_left_ = n - 1;
        return n == 0;
    }
    if (v == "seed") {
        // Taken before the game started (script_seed); later it would change nothing.
        if (frames_run_ > 0) return fail(l, "seed must come before the first frame");
        return true;
    }
    if (v == "dt") {
        // "dt 0.5x2 0.25" queues three frames: two of 0.5 and one of 0.25.
        for (const std::string& w : l.args) {
            float d;
            long n;
            if (!parse_delta(w, d, n)) return fail(l, "not a frame delta: " + w);
            deltas_.push_back({d, n});
        }
        return false;
    }
    // Not passed to the recorder here: its check_screen() notices the new size at the next frame
    // and writes the line itself.
    if (v == "screen") {
        long w, h;
        double dpi = 1;
        if (!to_int(l.args[0], w) || !to_int(l.args[1], h) || w < 64 || h < 64 ||
            w > kMaxScreenSide || h > kMaxScreenSide)
            return fail(l, "screen W H [DPI] takes a size of 64 to " +
                               std::to_string(kMaxScreenSide) + " pixels");
        if (l.args.size() > 2 && (!to_double(l.args[2], dpi) || !(dpi > 0) || dpi > 16))
            return fail(l, "not a pixel density: " + l.args[2]);
        // The sizes were checked as long values, so the casts to int lose nothing. In a run
        // without a Screen service the line passes and has no effect.
        if (auto* screen = world_.service<Screen>()) {
            screen->width = static_cast<int>(w);
            screen->height = static_cast<int>(h);
            screen->dpi_scale = static_cast<float>(dpi);
        }
        return true;
    }
    if (v == "quit") {
        quit_ = true;
        // With done_ set, the false below ends the run at once, with no further frame.
        done_ = true;
        return false;
    }
    if (v == "background" || v == "foreground") {
        world_.notify_app_state(v == "foreground");
        if (recorder_) recorder_->command(l, {});
        return true;
    }
    if (v == "clock") {
        // The local clock reads this now and runs on with the run's own time,
        // so dated file names come out the same on every run.
        auto set = parse_time(l.args[0] + " " + l.args[1], "yyyy-MM-dd HH:mm:ss");
        if (!set || !is_calendar_day(*set)) return fail(l, "clock takes a date and time as YYYY-MM-DD HH:MM:SS");
        auto* sys = world_.service<System>();
        if (!sys) return fail(l, "no system services in this run");
        const double from = world_.time().real;
        World* world = &world_;
        // Only whole seconds are added: set at run time 10.0 and read at 12.7, the clock is 2
        // seconds on. The function keeps a pointer to the world, so it must not be called once the
        // world is gone.
        sys->clock = [at = *set, from, world] {
            return add_seconds(at, static_cast<long long>(std::floor(world->time().real - from)));
        };
        return true;
    }
    if (v == "store") {
        if (!act(host_.store(l.args[0], l.args[1]))) return false;
        if (recorder_) recorder_->command(l, {});
        return true;
    }
    if (v == "remove") {
        // A file going from the data folder while the game runs, as a player
        // or another program might make it go.
        const std::string& name = l.args[0];
        auto* sys = world_.service<System>();
        if (!sys || sys->data_dir.empty()) return fail(l, "no data folder in this run");
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            return fail(l, "remove takes the plain name of a file in the data folder");
        // With an error code the call does not throw. It returns false both for an absent file,
        // with ec clear, and for a failed removal, with ec set; only the latter adds the system's
        // message.
        std::error_code ec;
        if (!std::filesystem::remove(sys->data_dir / name, ec))
            return fail(l, "no file \"" + name + "\" in the data folder" + (ec ? ": " + ec.message() : ""));
        return true;
    }
    if (v == "tap") {
        double x, y;
        if (!to_double(l.args[0], x) || !to_double(l.args[1], y)) return fail(l, "tap X Y takes two numbers of pixels");
        if (!act(host_.tap(vec2(static_cast<float>(x), static_cast<float>(y))))) return false;
        if (recorder_) recorder_->command(l, {});
        // Together with the false below this makes two frames before the next line: one that the
        // line asks for and one from frames_left_.
        frames_left_ = 1;  // down this frame, up the next, as a press
        return false;
    }
    if (v == "ad") {
        if (!ad_command(l)) return false;
        if (recorder_) recorder_->command(l, {});
        return true;
    }
    if (v == "key" || v == "keydown" || v == "keyup" || v == "type" || v == "axis" || v == "button") {
        if (!input) return fail(l, "no input in this run");
        if (v == "key") {
            input->key_down(l.args[0]);
            keys_to_release_.push_back(l.args[0]);  // held for one frame
        }
        if (v == "keydown") input->key_down(l.args[0]);
        if (v == "keyup") input->key_up(l.args[0]);
        if (v == "type") input->type_text(l.args[0]);
        if (v == "axis") {
            double val;
            if (!to_double(l.args[1], val)) return fail(l, "not a number");
            input->set_axis(l.args[0], static_cast<float>(val));
        }
        if (v == "button") {
            if (l.args[1] != "down" && l.args[1] != "up") return fail(l, "button NAME down|up");
            input->set_button(l.args[0], l.args[1] == "down");
        }
        // Reached only when the checks above have passed, so a refused line is never recorded.
        if (recorder_) recorder_->command(l, {});
        // Only "key" needs a frame to pass, because its release comes with the next
        // before_frame(); the others let the following line act ahead of the same frame.
        return v != "key";
    }
    // The verbs from here on act on an object, with its selector as their first argument.
    Object* obj = nullptr;
    if (!target(obj)) return false;
    // "drag", "enter" and "leave" are not put to the sight check either. The mark is removed so
    // that the comparisons below match the blind forms too.
    if (v.back() == '!') {
        v.pop_back();  // a blind press: the player's view is not asked
    } else if (v == "press" || v == "down" || v == "up" || v == "slide" || v == "choose") {
        // A press as a player makes it: only on what a player can see.
        if (Visibility seen = sight_of(world_, *obj); !seen) return fail(l, seen.why);
    }
    // What the command did goes to the recorder, naming the object it reached.
    auto done = [&](const std::string& why) {
        if (!act(why)) return false;
        // The recorder is given the object's full path, so the recorded line does not depend on
        // what the selector would match in the replay.
        if (recorder_) recorder_->command(l, obj->path());
        return true;
    };
    // "down SEL [DX DY]", "drag SEL DX DY", "up SEL [DX DY]": pixels from the centre.
    auto offset = [&](vec2& out) {
        // Without numbers, out keeps the caller's zero offset. The parser lets one to three
        // arguments through, so a lone DX without DY is caught only here.
        if (l.args.size() == 1) return true;
        double x, y;
        if (l.args.size() != 3 || !to_double(l.args[1], x) || !to_double(l.args[2], y)) return false;
        out = vec2(static_cast<float>(x), static_cast<float>(y));
        return true;
    };
    if (v == "press") {
        if (!done(host_.press(*obj))) return false;
        frames_left_ = 1;  // down this frame, up the next
        return false;
    }
    if (v == "down" || v == "up" || v == "drag") {
        vec2 off(0);
        if (!offset(off)) return fail(l, v + " SELECTOR [DX DY] takes two numbers of pixels");
        if (v == "down") return done(host_.pointer_down(*obj, off));
        if (v == "drag") return done(host_.pointer_drag(*obj, off));
        // Without numbers the host gets no offset at all, which it can tell apart from an explicit
        // "0 0".
        return done(host_.pointer_up(*obj, l.args.size() == 3 ? std::optional<vec2>(off) : std::nullopt));
    }
    if (v == "enter") return done(host_.enter(*obj));
    if (v == "leave") return done(host_.leave(*obj));
    if (v == "slide") {
        double val;
        if (!to_double(l.args[1], val)) return fail(l, "not a number");
        return done(host_.slide(*obj, static_cast<float>(val)));
    }
    if (v == "choose") {
        long idx;
        if (!to_int(l.args[1], idx)) return fail(l, "not an index");
        return done(host_.choose(*obj, static_cast<int>(idx)));
    }
    // A verb that is added to verbs() without a branch in this function ends here, or already at
    // target() when its first argument selects no active object.
    return fail(l, "unknown command");
}

// "ad close", "ad click", "ad consent yes|no": the viewer's part in the ad network.
bool ScriptRunner::ad_command(const ScriptLine& l) {
    // Returns true when the command was carried out; each refusal goes through fail() and ends the
    // run.
    auto* net = world_.service<adnet::AdNetwork>();
    if (!net) return fail(l, "no ad network in this run");
    const std::string& what = l.args[0];
    if (what == "close" || what == "click") {
        if (!net->showing()) return fail(l, "no full-screen ad is showing");
        // A recorded viewer's close is the viewer's; otherwise the script's, whatever the delay.
        if (what == "close" && net->viewer_answers() && net->may_close())
            net->close_showing();
        else if (what == "close")
            net->dismiss_showing();
        else net->click_showing();
        return true;
    }
    if (what == "viewer") {
        // A replay of a window's run: the recorded viewer closes and answers.
        net->set_viewer_answers(true);
        return true;
    }
    // The parser also accepts "ad consent" with no answer, so the size is checked before args[1]
    // is read; anything that does not match falls through to the usage message.
    if (what == "consent" && l.args.size() == 2 && (l.args[1] == "yes" || l.args[1] == "no")) {
        if (!net->consent_form_open()) return fail(l, "no consent form is showing");
        net->answer_consent(l.args[1] == "yes");
        return true;
    }
    return fail(l, "ad close | ad click | ad consent yes|no | ad viewer");
}

}  // namespace zd::app
