// A failing ad network never holds the story up: with no fill, errors on
// every load, shows that fail, or callbacks from the network's own thread, a
// fresh install still plays chapter one to its win screen. `make tsan` runs
// these under ThreadSanitizer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/run.h"

namespace {

using nlohmann::json;

struct Case {
    const char* what;
    const char* config;
    const char* evidence;  // an adnet result the fault must have produced
};

TEST(AdFaults, ChapterOnePlaysToItsWinScreenWhateverTheNetworkDoes) {
    const Case cases[] = {
        {"no fill", R"({"formats": {"all": {"fill": 0}}})", "error: No fill."},
        {"errors on every load",
         R"({"formats": {"all": {"fill": 0, "error_code": 0, "error_text": "Internal error.", "latency": 0.4}},
             "consent": {"error": "Consent service unreachable."}})",
         "error: Internal error."},
        {"shows that fail", R"({"formats": {"all": {"show_failure": 1}}})",
         "failed: The ad could not be shown."},
        {"callbacks from a worker thread",
         R"({"worker_thread": true, "formats": {"all": {"fill": 0.6, "show_failure": 0.3, "latency": 0.2}},
             "consent": {"required": true, "answer_after": 0.5}})",
         "opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = e2e::fresh_data_dir();
        const std::string ads = dir + "/adnet.json";
        const std::string events = dir + "/events.jsonl";
        std::ofstream(ads) << c.config;
        std::string cmd = std::string("'") + ZOODAY_BIN +
                          "' autoplay --chapter 1 --max-time 900 --data-dir '" + dir +
                          "/data' --ads '" + ads + "' --events '" + events + "' 2>&1";
        std::string out;
        std::FILE* f = popen(cmd.c_str(), "r");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        int status = pclose(f);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        ASSERT_EQ(WEXITSTATUS(status), 0) << out;
        EXPECT_NE(out.find("reached the end of chapter 1"), std::string::npos) << out;

        std::ifstream in(events);
        bool fault_seen = false, won = false;
        double timescale = 1;
        for (std::string line; std::getline(in, line);) {
            json e = json::parse(line, nullptr, false);
            if (e.is_discarded()) continue;
            if (e["ev"] == "adnet" && e["result"] == c.evidence) fault_seen = true;
            if (e["ev"] == "timescale") timescale = e["value"];
            if (e["ev"] == "trace" && e["what"] == "Ui_Manager.Chap1_Next_Button") won = true;
        }
        EXPECT_TRUE(fault_seen) << "the network never answered " << c.evidence;
        EXPECT_TRUE(won) << out;
        EXPECT_EQ(timescale, 1) << "play left frozen";
    }
}

// The game's content with other build settings: every folder linked, the
// settings file written anew with `safety` as its childSafety.
std::string content_with_safety(const std::string& safety) {
    namespace fs = std::filesystem;
    const fs::path src = fs::path(E2E_SCRIPTS) / ".." / ".." / ".." / "content";
    const fs::path dir = fs::path(e2e::fresh_data_dir()) / "content";
    fs::create_directories(dir / "settings");
    for (const auto& entry : fs::directory_iterator(src))
        if (entry.path().filename() != "settings")
            fs::create_directory_symlink(fs::canonical(entry.path()),
                                         dir / entry.path().filename());
    std::ifstream in(src / "settings" / "build.json");
    json settings = json::parse(in);
    settings["childSafety"] = json::parse(safety);
    std::ofstream(dir / "settings" / "build.json") << settings.dump(1);
    return dir.string();
}

TEST(AdSafety, AppOpenAdsWaitForTheFirstMenuWhenTheBuildSaysSo) {
    // A return to the game during the splash, then one on the menu.
    const std::string script =
        "wait 1\nbackground\nforeground\nwait 1\n"
        "wait 8\nbackground\nforeground\nwait 1\nquit\n";
    struct Case {
        const char* safety;
        std::vector<double> shown_before;  // the returns that showed an app-open ad
    } cases[] = {
        {R"({"appOpenBeforeFirstMenu": true})", {1.0}},
        {R"({"appOpenBeforeFirstMenu": false})", {10.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.safety);
        e2e::Run r = e2e::run_script(script, {"--content-dir", content_with_safety(c.safety)});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::vector<double> shown;
        for (auto& e : r.where("adnet", "call", "show"))
            if (e["format"] == "app_open") shown.push_back(std::floor(e["t"].get<double>()));
        EXPECT_EQ(shown, c.shown_before);
    }
}

}  // namespace
