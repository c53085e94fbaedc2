#pragma once
// How long the story bot walks (or rides) from one station to the next: from
// the moment it sets off to its first press there, or to the task the
// station counts when walked into. Each chapter's walks are listed once the
// chapter is left, with the longest, so that a long empty walk shows.
#include <map>
#include <string>
#include <vector>

namespace zd::app::bot {

class WalkTimes {
  public:
    struct Walk {
        std::string to;
        double seconds = 0;
    };
    // Each line of the transcript as it is written, at game time now, in the
    // chapter it was written in. Returns a summary line for the transcript
    // when a chapter's walks are over (chapter changed, or the end), or "".
    std::string saw(const std::string& line, int chapter, double now);
    // The summary of the chapter under way, "" without walks; the run's end.
    std::string finish();
    const std::map<int, std::vector<Walk>>& walks() const { return walks_; }

  private:
    std::string summary(int chapter) const;
    std::string going_to_;
    double since_ = 0;
    int chapter_ = -1;
    std::map<int, std::vector<Walk>> walks_;
};

}  // namespace zd::app::bot
