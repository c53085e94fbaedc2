// The headless audio check over the whole story bot run: the figures it
// prints are within their bounds, and listening changes nothing of the play.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

struct Played {
    int exit_code = -1;
    std::vector<std::string> story;  // the transcript up to the check's figures
    std::vector<std::string> figures;
    std::string text;
};

Played autoplay(const std::string& extra) {
    std::string cmd = std::string("'") + ZOODAY_BIN + "' autoplay --headless --data-dir '" +
                      e2e::fresh_data_dir() + "' " + extra + " 2>/dev/null";
    Played p;
    e2e::Validated out = e2e::run_command(cmd);
    p.exit_code = out.exit_code;
    p.text = out.text;
    std::istringstream in(p.text);
    bool figures = false;
    for (std::string l; std::getline(in, l);) {
        figures = figures || l.rfind("audio check:", 0) == 0;
        (figures ? p.figures : p.story).push_back(l);
    }
    return p;
}

// The first number on the figure line holding `what`, or NaN.
double figure(const Played& p, const std::string& what) {
    static const std::regex number(R"((-?\d+(\.\d+)?) (s|dBFS))");
    for (const std::string& l : p.figures) {
        auto at = l.find(what);
        if (at == std::string::npos) continue;
        std::string rest = l.substr(at + what.size());
        std::smatch m;
        if (std::regex_search(rest, m, number)) return std::stod(m[1]);
    }
    return std::nan("");
}

TEST(AudioCheck, TheWholeStoryIsHeardWithinItsBoundsAndPlaysAsUnheard) {
    Played heard = autoplay("--audio-check");
    ASSERT_EQ(heard.exit_code, 0) << heard.text;
    ASSERT_FALSE(heard.figures.empty()) << heard.text;
    EXPECT_EQ(heard.figures.back(), "audio check: passed") << heard.text;

    EXPECT_LE(figure(heard, "longest stretch below -50 dBFS:"), 10) << heard.text;
    EXPECT_NE(heard.text.find("samples past full scale: 0 "), std::string::npos) << heard.text;
    for (const char* chapter : {"chapter 1", "chapter 2", "chapter 3", "chapter 4"}) {
        double db = figure(heard, std::string("music, ") + chapter + ":");
        EXPECT_GE(db, -23) << chapter << "\n" << heard.text;
        EXPECT_LE(db, -14) << chapter << "\n" << heard.text;
    }
    for (const char* line :
         {"sounds/music/morning heard in chapter 1:", "sounds/music/ride heard in chapter 2:",
          "sounds/music/zoo heard in chapter 3:", "sounds/music/dusk heard in chapter 4:",
          "sounds/music/bedtime heard in chapter 4:"})
        EXPECT_GE(figure(heard, line), 5) << line << "\n" << heard.text;
    // The zoo's animals were heard calling, each within the bounds.
    int calls = 0;
    for (const std::string& l : heard.figures)
        if (l.find("  call sounds/animals/") == 0) {
            ++calls;
            double db = figure(heard, l.substr(0, l.find(':') + 1));
            EXPECT_GE(db, -23) << l;
            EXPECT_LE(db, -14) << l;
        }
    EXPECT_GE(calls, 4) << heard.text;

    // Mixing is only listening: the same story, step for step, as a run that mixes nothing.
    Played unheard = autoplay("");
    ASSERT_EQ(unheard.exit_code, 0) << unheard.text;
    EXPECT_TRUE(unheard.figures.empty());
    EXPECT_EQ(heard.story, unheard.story);
}

}  // namespace
