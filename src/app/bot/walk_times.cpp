#include "app/bot/walk_times.h"

#include <algorithm>
#include <cstdio>

namespace zd::app::bot {

namespace {

// A press at a station, not on the game's own cards (task done, chapter won).
bool station_press(const std::string& line) {
    return line.rfind("press ", 0) == 0 && line.find("-> Ui_Manager.") == std::string::npos;
}

}  // namespace

std::string WalkTimes::saw(const std::string& line, int chapter, double now) {
    std::string out;
    if (chapter != chapter_) {
        if (chapter_ >= 0) out = summary(chapter_);
        chapter_ = chapter;
    }
    if (line.rfind("walk to ", 0) == 0) {
        // A goal that ends the walk by being reached (a ride's end) hands
        // straight over to the next one.
        if (!going_to_.empty()) walks_[chapter].push_back({going_to_, now - since_});
        going_to_ = line.substr(8);
        since_ = now;
    } else if (!going_to_.empty() &&
               (station_press(line) || line.find(", walked into)") != std::string::npos)) {
        // Only what the walk itself led to ends it: the task before often
        // completes, and its card is dismissed, after the next walk has begun
        // (a ride fading out).
        walks_[chapter].push_back({going_to_, now - since_});
        going_to_.clear();
    }
    return out;
}

std::string WalkTimes::finish() {
    std::string out = chapter_ >= 0 ? summary(chapter_) : std::string();
    chapter_ = -1;
    return out;
}

std::string WalkTimes::summary(int chapter) const {
    auto it = walks_.find(chapter);
    if (it == walks_.end() || it->second.empty()) return {};
    std::string out = "walks in chapter " + std::to_string(chapter) + ":";
    double longest = 0;
    char buf[32];
    for (const Walk& w : it->second) {
        std::string name = w.to.substr(w.to.rfind('/') + 1);
        std::snprintf(buf, sizeof buf, " %.1f s", w.seconds);
        out += " " + name + buf + ",";
        longest = std::max(longest, w.seconds);
    }
    out.pop_back();
    std::snprintf(buf, sizeof buf, "; longest %.1f s", longest);
    return out + buf;
}

}  // namespace zd::app::bot
